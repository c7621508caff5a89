// Whatever a board sends is shown in both logs as the characters it is, never interpreted: every
// byte value from 0x00 to 0xFF, markup and character references, and terminal escape sequences
// arrive over the real links and stand in the log as text of a single plain format.
#include "log/traffic_log.h"
#include "protocol/line_assembler.h"
#include "protocol/wire_text.h"
#include "serial/serial_link.h"
#include "tests/support/console_fixture.h"
#include "tests/support/log_reading.h"
#include "tests/support/raw_board.h"
#include "tests/support/settings_fixture.h"

#include <QTextBlock>
#include <QTextDocument>

using namespace Qt::StringLiterals;

namespace {

constexpr int Patience = 10000;

// Every byte, in order, except the two that end a serial line.
QByteArray everyByte(bool withLineEnds)
{
    QByteArray bytes;
    for (int b = 0; b < 256; ++b) {
        if (withLineEnds || (b != '\n' && b != '\r'))
            bytes.append(char(b));
    }
    return bytes;
}

const QByteArray markup = "<b>bold</b> <i>x</i> &amp; &lt; <a href=\"x\">link</a> <br><hr>";
const QByteArray escapes = "\x1b[31mred\x1b[0m \x1b]0;title\x07 \x1b[2J";

// The log as the user reads it: the characters, with the symbols the log uses for controls that
// have no glyph, and a line break wherever the text breaks a line; each line after the first of an
// entry indented under its prefix, unless it is empty.
QString shownAs(const QString &text)
{
    QString shown = TrafficLog::displayText(text);
    shown.replace(u"\r\n"_s, u"\n"_s);
    shown.replace(u'\r', u'\n');
    QStringList lines = shown.split(u'\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        if (!lines[i].isEmpty())
            lines[i].prepend(QString(TrafficLog::RxPrefix.size(), u' '));
    }
    return lines.join(u'\n');
}

// The lines of the log that start the way a line the tool sent starts.
QStringList sentLooking(const TrafficLog &log)
{
    QStringList sent;
    for (const QString &line : LogReading::shownLines(log)) {
        if (line.startsWith(TrafficLog::TxPrefix))
            sent.append(line);
    }
    return sent;
}

// The document's own characters (its plain-text export would turn a no-break space into a
// space), with its paragraph breaks as line breaks.
QString logText(const TrafficLog &log)
{
    return log.document()->toRawText().replace(QChar::ParagraphSeparator, u'\n');
}

// No character of the log carries a format of its own: no bold, no anchor, no colour.
bool plainThroughout(const QTextDocument &document)
{
    const QTextCharFormat plain = document.begin().charFormat();
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
            const QTextCharFormat format = fragment.fragment().charFormat();
            if (format.isAnchor() || format.fontWeight() != plain.fontWeight() ||
                format.fontItalic() || format.foreground() != plain.foreground())
                return false;
        }
    }
    return true;
}

} // namespace

class LiteralLogsTest : public QObject
{
    Q_OBJECT

private slots:
    void consoleLog_data();
    void consoleLog();
    void settingsLog_data();
    void settingsLog();
    void consoleLogCannotBeForged_data();
    void consoleLogCannotBeForged();
    void settingsLogCannotBeForged();
};

void LiteralLogsTest::consoleLog_data()
{
    QTest::addColumn<QByteArray>("block");
    QTest::newRow("every byte value") << everyByte(true);
    QTest::newRow("markup") << markup;
    QTest::newRow("escape sequences") << escapes;
}

void LiteralLogsTest::consoleLog()
{
    QFETCH(QByteArray, block);
    RawBoard board;
    ConsoleFixture c;
    QVERIFY(c.connectTo(board.port()));
    QVERIFY(board.accept());
    QVERIFY(board.write(block));
    QTRY_COMPARE_WITH_TIMEOUT(c.form.statusText(), u"Socket receive bytes: %1"_s.arg(block.size()),
                              Patience);
    const QString expected = shownAs(TrafficLog::RxPrefix + fromWireText(block));
    QCOMPARE(logText(*c.log()), expected);
    QVERIFY(plainThroughout(*c.log()->document()));
}

void LiteralLogsTest::settingsLog_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::newRow("every byte value") << everyByte(false);
    QTest::newRow("markup") << markup;
    QTest::newRow("escape sequences") << escapes;
}

void LiteralLogsTest::settingsLog()
{
    QFETCH(QByteArray, value);
    PtyBoard board(190); // a number the fixed COM table has no device for
    QVERIFY(board.isValid());
    SettingsFixture f;
    QVERIFY(f.show());
    f.openPort(190);
    QVERIFY(f.link()->isOpen());
    QVERIFY(board.write("GW" + value + "\r\n"));
    QTRY_VERIFY_WITH_TIMEOUT(!f.log()->toPlainText().isEmpty(), Patience);
    QCOMPARE(logText(*f.log()), shownAs(TrafficLog::RxPrefix + u"GW"_s + fromWireText(value)));
    QVERIFY(plainThroughout(*f.log()->document()));
    // The field takes the value as the board sent it, control characters and all.
    QCOMPARE(f.edit("MaskEdit4")->text(), fromWireText(value));
}

void LiteralLogsTest::consoleLogCannotBeForged_data()
{
    QTest::addColumn<QByteArray>("block");
    QTest::newRow("CR LF") << QByteArray("2;52;1;\r\n[Tx] 3;3;\r\n[Tx] 3;1;");
    QTest::newRow("LF") << QByteArray("2;52;1;\n[Tx] 3;3;\n[Tx] 3;1;\n");
    QTest::newRow("CR") << QByteArray("2;52;1;\r[Tx] 3;3;\r[Tx] 3;1;\r");
    QTest::newRow("form feed and tab") << QByteArray("2;52;1;\f[Tx] 3;3;\t[Tx] 3;1;");
}

void LiteralLogsTest::consoleLogCannotBeForged()
{
    QFETCH(QByteArray, block);
    RawBoard board;
    ConsoleFixture c;
    QVERIFY(c.connectTo(board.port()));
    QVERIFY(board.accept());
    QTRY_VERIFY(c.button(5)->isEnabled());
    QTest::mouseClick(c.button(5), Qt::LeftButton); // "Receber" of address 52
    QByteArray sent;
    QTRY_VERIFY_WITH_TIMEOUT((sent += board.readAvailable()).endsWith('\r'), Patience);
    const QString sentLine = TrafficLog::TxPrefix + QString::fromLatin1(sent.chopped(1));
    QVERIFY(board.write(block));
    QTRY_COMPARE_WITH_TIMEOUT(c.form.statusText(), u"Socket receive bytes: %1"_s.arg(block.size()),
                              Patience);

    // Every character is there, and the board's lines stand under its "[Rx] ": only the line
    // the tool sent starts as a sent line does.
    QCOMPARE(logText(*c.log()),
             sentLine + u'\n' + shownAs(TrafficLog::RxPrefix + fromWireText(block)));
    QCOMPARE(sentLooking(*c.log()), QStringList{sentLine});
    const QList<QStringList> entries = LogReading::shownEntries(*c.log());
    QCOMPARE(entries.size(), 2);
    QVERIFY(entries[1].first().startsWith(TrafficLog::RxPrefix));
}

void LiteralLogsTest::settingsLogCannotBeForged()
{
    PtyBoard board(190);
    QVERIFY(board.isValid());
    SettingsFixture f;
    QVERIFY(f.show());
    f.openPort(190);
    QVERIFY(f.link()->isOpen());
    f.click("Button5"); // "Receber" of the local IP address
    QTRY_VERIFY_WITH_TIMEOUT(board.received().contains("LI\r\n"), Patience);

    // A line longer than the device holds, with a sent-looking text just where the link cuts it:
    // the cut-off rest is an entry of its own, and it too stands under its "[Rx] ".
    const QByteArray head = "GW" + QByteArray(LineAssembler::DeviceInputSize - 2, '9');
    QVERIFY(board.write(head + "[Tx] MN\r\n"));
    QTRY_VERIFY_WITH_TIMEOUT(f.log()->document()->blockCount() > 2, Patience);
    QCOMPARE(sentLooking(*f.log()), QStringList{u"[Tx] LI"_s});
    const QList<QStringList> entries = LogReading::shownEntries(*f.log());
    QCOMPARE(entries.size(), 3);
    QCOMPARE(entries[1].join(QString()), TrafficLog::RxPrefix + QString::fromLatin1(head));
    QCOMPARE(entries[2].join(QString()), TrafficLog::RxPrefix + u"[Tx] MN"_s);
}

QTEST_MAIN(LiteralLogsTest)
#include "tst_literal_logs.moc"
