// Saving the traffic log: every entry as it was logged, each line stamped with when, in UTF-8;
// nothing written unless asked, a failure shown in the error box with nothing lost, and nothing
// claimed of what the scrollback had already let go. Reached from the log's context menu.
#include "log/traffic_log.h"

#include "widgets/error_box.h"
#include "tests/support/log_reading.h"
#include "tests/support/recording_presenter.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMenu>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

struct SavedLine
{
    QString stamp;
    QString text;
};

// The file's lines, each split into its stamp and its text; empty when the file is not UTF-8
// or a line has no stamp.
QList<SavedLine> readSaved(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString content = utf8(file.readAll());
    if (utf8.hasError() || !content.endsWith(u'\n'))
        return {};
    static const QRegularExpression line(
        u"^(\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}(?:Z|[+-]\\d\\d:\\d\\d)) (.*)$"_s,
        QRegularExpression::DotMatchesEverythingOption);
    QList<SavedLine> lines;
    for (const QString &text : content.chopped(1).split(u'\n')) {
        const QRegularExpressionMatch match = line.match(text);
        if (!match.hasMatch())
            return {};
        lines.append({match.captured(1), match.captured(2)});
    }
    return lines;
}

QStringList textsOf(const QList<SavedLine> &lines)
{
    QStringList texts;
    for (const SavedLine &line : lines)
        texts.append(line.text);
    return texts;
}

qint64 msecsOf(const SavedLine &line)
{
    return QDateTime::fromString(line.stamp, Qt::ISODateWithMs).toMSecsSinceEpoch();
}

// A log that saves where the test says, and shows its boxes to a recorder.
struct SavingLog
{
    SavingLog()
    {
        log.setPresenter(&presenter);
        log.askSavePath = [this](QWidget *) {
            ++asked;
            return path;
        };
    }

    QTemporaryDir folder;
    QString path = folder.filePath(u"registro.txt"_s);
    int asked = 0;
    RecordingPresenter presenter;
    TrafficLog log;
};

} // namespace

class LogSavingTest : public QObject
{
    Q_OBJECT

private slots:
    void savesEveryEntryAsItWasLogged();
    void stampsEachLineWithWhenItWasLogged();
    void aFailureToWriteIsShownAndLosesNothing();
    void nothingIsWrittenUnlessAsked();
    void entriesTheScrollbackLetGoAreNotClaimed();
    void theContextMenuOffersSaving();
    void theFileDialogAsksWhere();
};

void LogSavingTest::savesEveryEntryAsItWasLogged()
{
    SavingLog s;
    static constexpr char16_t withControls[] = u"[Rx] \x1b[31mred\0\a\x7f \u20AC\u00E9";
    const QString controls = QStringView(withControls, std::size(withControls) - 1).toString();
    const QString longLine = u"[Rx] "_s + u"0123456789"_s.repeated(2000);
    s.log.addLine(u"[Tx] 2;1;"_s);
    s.log.addLine(u"[Rx] 2;1;1;\r\n2;2;0;\r\n"_s);
    s.log.addLine(controls);
    s.log.addLines({u"[Rx] LI1.2.3.4"_s, u"[Rx] GW5.6.7.8"_s});
    s.log.addLine(longLine);
    s.log.addLine(u"[Tx] \U0001F600 a\rb"_s);
    // What the user types into the log on screen is no entry of it.
    s.log.moveCursor(QTextCursor::End);
    QTest::keyClicks(&s.log, u"typed by hand"_s);
    QVERIFY(s.log.toPlainText().endsWith(u"typed by hand"_s));

    s.log.saveLog();
    QCOMPARE(s.asked, 1);
    QVERIFY(s.presenter.boxes.isEmpty());
    const QStringList expected = {
        u"[Tx] 2;1;"_s,
        u"[Rx] 2;1;1;\r"_s, // cut at LF only: the CR stays where the board put it
        u"     2;2;0;\r"_s, // indented under its entry, as on screen
        QString(),          // the empty line after the last LF
        controls,           // the real characters, not the symbols shown for them
        u"[Rx] LI1.2.3.4"_s,
        u"[Rx] GW5.6.7.8"_s,
        longLine, // one line, not the pieces it is shown in
        u"[Tx] \U0001F600 a\rb"_s,
    };
    QCOMPARE(textsOf(readSaved(s.path)), expected);
    QFile file(s.path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QVERIFY(bytes.contains(QByteArray("red\0\a\x7f \xE2\x82\xAC\xC3\xA9", 12))); // UTF-8
    QVERIFY(bytes.contains("\xF0\x9F\x98\x80"));
}

void LogSavingTest::stampsEachLineWithWhenItWasLogged()
{
    SavingLog s;
    const qint64 start = QDateTime::currentMSecsSinceEpoch();
    s.log.addLine(u"[Tx] 2;1;"_s);
    const qint64 between = QDateTime::currentMSecsSinceEpoch() + 1;
    QTRY_VERIFY(QDateTime::currentMSecsSinceEpoch() > between); // the clock moves on
    s.log.addLine(u"[Rx] 2;1;1;\r\n2;2;0;"_s);
    const qint64 end = QDateTime::currentMSecsSinceEpoch();
    s.log.saveLog();

    const QList<SavedLine> lines = readSaved(s.path);
    QCOMPARE(lines.size(), 3);
    QVERIFY(msecsOf(lines[0]) >= start && msecsOf(lines[0]) < between);
    QVERIFY(msecsOf(lines[1]) > between && msecsOf(lines[1]) <= end);
    QCOMPARE(lines[2].stamp, lines[1].stamp); // the lines of one entry share its moment
    for (const SavedLine &line : lines) {
        // Local date and time to the millisecond, with the local offset from UTC.
        const QDateTime local = QDateTime::fromMSecsSinceEpoch(msecsOf(line));
        QCOMPARE(line.stamp.left(23), local.toString(u"yyyy-MM-ddTHH:mm:ss.zzz"_s));
        QCOMPARE(QDateTime::fromString(line.stamp, Qt::ISODateWithMs).offsetFromUtc(),
                 local.offsetFromUtc());
    }
}

void LogSavingTest::aFailureToWriteIsShownAndLosesNothing()
{
    SavingLog s;
    s.log.addLine(u"[Tx] 2;1;"_s);
    s.log.addLine(u"[Rx] 2;1;1;"_s);
    const QString shown = s.log.toPlainText();
    const QString good = s.path;
    s.path = s.folder.filePath(u"missing/folder/registro.txt"_s);
    s.log.saveLog();

    QCOMPARE(s.presenter.boxes.size(), 1);
    QCOMPARE(s.presenter.boxes[0].caption, ErrorBoxCaption);
    QVERIFY2(s.presenter.boxes[0].text.contains(QDir::toNativeSeparators(s.path)),
             qPrintable(s.presenter.boxes[0].text));
    QVERIFY(!QFile::exists(s.path));
    QCOMPARE(s.log.toPlainText(), shown);
    // Nothing lost: saved elsewhere, all of it is there.
    s.path = good;
    s.log.saveLog();
    QCOMPARE(s.presenter.boxes.size(), 1);
    QCOMPARE(textsOf(readSaved(s.path)), (QStringList{u"[Tx] 2;1;"_s, u"[Rx] 2;1;1;"_s}));
}

void LogSavingTest::nothingIsWrittenUnlessAsked()
{
    SavingLog s;
    s.log.addLine(u"[Tx] 2;1;"_s);
    QVERIFY(QDir(s.folder.path()).isEmpty());
    s.path.clear(); // the user cancels the dialog
    s.log.saveLog();
    QCOMPARE(s.asked, 1);
    QVERIFY(s.presenter.boxes.isEmpty());
    QVERIFY(QDir(s.folder.path()).isEmpty());
}

void LogSavingTest::entriesTheScrollbackLetGoAreNotClaimed()
{
    SavingLog s;
    s.log.setScrollbackLimit(100, 1'000'000);
    for (int i = 0; i < 300; ++i)
        s.log.addLine(u"[Rx] line %1"_s.arg(i));
    const QStringList kept = LogReading::shownLines(s.log);
    s.log.saveLog();

    // The file holds what the log still holds, and says first how much had gone before.
    const QList<SavedLine> lines = readSaved(s.path);
    QCOMPARE(lines.size(), kept.size() + 1);
    QCOMPARE(textsOf(lines.sliced(1)), kept);
    QVERIFY2(lines[0].text.startsWith(u"(%1 "_s.arg(300 - kept.size())), qPrintable(lines[0].text));
    QVERIFY(!lines[0].text.startsWith(u"[Rx]"_s));
    QVERIFY(msecsOf(lines[0]) <= msecsOf(lines[1]));

    // Once cleared, the log starts afresh: nothing is said of what went before.
    s.log.clear();
    s.log.addLine(u"[Tx] 2;1;"_s);
    s.log.saveLog();
    QCOMPARE(textsOf(readSaved(s.path)), QStringList{u"[Tx] 2;1;"_s});
}

void LogSavingTest::theContextMenuOffersSaving()
{
    SavingLog s;
    s.log.resize(300, 100);
    s.log.show();
    QVERIFY(QTest::qWaitForWindowExposed(&s.log));

    const auto openMenu = [&s]() -> QMenu * {
        const QPoint at(20, 20);
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, s.log.viewport()->mapToGlobal(at));
        QApplication::sendEvent(s.log.viewport(), &event);
        return qobject_cast<QMenu *>(QApplication::activePopupWidget());
    };
    // Nothing logged yet: nothing to save.
    QMenu *menu = openMenu();
    QVERIFY(menu);
    QAction *save = menu->findChild<QAction *>(u"saveLog"_s);
    QVERIFY(save);
    QVERIFY(!save->isEnabled());
    menu->close();

    s.log.addLine(u"[Rx] 2;1;1;"_s);
    menu = openMenu();
    QVERIFY(menu);
    // The standard entries of an editable text, and saving after them.
    QStringList names;
    for (const QAction *action : menu->actions())
        names.append(action->objectName());
    for (const QString &standard :
         {u"edit-cut"_s, u"edit-copy"_s, u"edit-paste"_s, u"select-all"_s})
        QVERIFY2(names.contains(standard), qPrintable(standard));
    save = menu->findChild<QAction *>(u"saveLog"_s);
    QVERIFY(save);
    QCOMPARE(save->text(), u"Salvar registro..."_s);
    QCOMPARE(menu->actions().last(), save);
    QVERIFY(save->isEnabled());
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(save).center());
    QTRY_COMPARE(s.asked, 1);
    QCOMPARE(textsOf(readSaved(s.path)), QStringList{u"[Rx] 2;1;1;"_s});
}

void LogSavingTest::theFileDialogAsksWhere()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(u"chosen.txt"_s);
    TrafficLog log; // with its own dialog
    log.addLine(u"[Tx] 2;1;"_s);
    bool answered = false;
    QTimer answer;
    connect(&answer, &QTimer::timeout, this, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        answered = dialog->acceptMode() == QFileDialog::AcceptSave;
        dialog->selectFile(path);
        QMetaObject::invokeMethod(dialog, "accept");
    });
    answer.start(10);
    log.saveLog();
    answer.stop();
    QVERIFY(answered);
    QCOMPARE(textsOf(readSaved(path)), QStringList{u"[Tx] 2;1;"_s});
}

QTEST_MAIN(LogSavingTest)
#include "tst_log_saving.moc"
