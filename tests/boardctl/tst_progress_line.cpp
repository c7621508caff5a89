// The provisioning progress line as a terminal shows it: written through a small model of a
// terminal (carriage return, erase to the end of the line, characters overwriting), each way of
// rewriting leaves exactly the newest line, and clearing it leaves nothing, however much shorter
// a later line is than an earlier one.
#include "tools/boardctl/run/progress_line.h"

#include <QTest>

using namespace Qt::StringLiterals;
using BoardCtl::ProgressLine;

namespace {

// One line of a terminal: what it shows, and where its cursor is.
struct TerminalLine
{
    QString shown;
    qsizetype cursor = 0;

    void write(const QString &text)
    {
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text.at(i);
            if (c == u'\r') {
                cursor = 0;
            } else if (text.mid(i, 3) == u"\x1b[K"_s) {
                shown.truncate(cursor);
                i += 2;
            } else if (c < u' ') {
                shown += u'?'; // a control the terminal would show as a box
                ++cursor;
            } else {
                if (cursor < shown.size())
                    shown[cursor] = c;
                else
                    shown += c;
                ++cursor;
            }
        }
    }
    QString visible() const
    {
        QString text = shown;
        while (text.endsWith(u' '))
            text.chop(1);
        return text;
    }
};

} // namespace

class ProgressLineTest : public QObject
{
    Q_OBJECT

private slots:
    void rewritesLeaveNoDebris_data();
    void rewritesLeaveNoDebris();
    void nothingWhenDisabled();
};

void ProgressLineTest::rewritesLeaveNoDebris_data()
{
    QTest::addColumn<ProgressLine::Rewrite>("rewrite");
    QTest::newRow("escapes") << ProgressLine::Rewrite::Escapes;
    QTest::newRow("blanks") << ProgressLine::Rewrite::Blanks;
}

void ProgressLineTest::rewritesLeaveNoDebris()
{
    QFETCH(ProgressLine::Rewrite, rewrite);
    TerminalLine terminal;
    QStringList written;
    ProgressLine line(true, rewrite, [&](const QString &text) {
        written << text;
        terminal.write(text);
    });
    // From a long line (two-digit counts) to a shorter one, the last of a run always drawn.
    line.show(10, 10, 10, 10);
    QCOMPARE(terminal.visible(),
             u"provisioning: 10 of 10 boards finished, 10 failed, 10 running"_s);
    // Straight over it, a shorter one: nothing of the longer one may show past its end.
    line.show(1, 1, 0, 1);
    QCOMPARE(terminal.visible(), u"provisioning: 1 of 1 boards finished, 1 failed, 0 running"_s);
    line.clear();
    QCOMPARE(terminal.visible(), QString());
    // A report line written after the clear stands alone.
    terminal.write(u"bay-01  done"_s);
    QCOMPARE(terminal.visible(), u"bay-01  done"_s);
    if (rewrite == ProgressLine::Rewrite::Blanks)
        QVERIFY(!written.join(QString()).contains(u'\x1b'));
}

void ProgressLineTest::nothingWhenDisabled()
{
    QStringList written;
    ProgressLine line(false, ProgressLine::Rewrite::Blanks,
                      [&](const QString &text) { written << text; });
    line.show(1, 0, 0, 1);
    line.clear();
    QVERIFY(written.isEmpty());
}

QTEST_APPLESS_MAIN(ProgressLineTest)

#include "tst_progress_line.moc"
