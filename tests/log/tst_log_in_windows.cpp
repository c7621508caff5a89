// The traffic log inside both working windows: Tab leaves it for its "Limpar" (and Shift+Tab for
// the control before it) while Ctrl+Tab still types a tab, and a long command line goes into it
// in pieces, cheaply.
#include "log/log_display.h"
#include "log/traffic_log.h"
#include "serial/serial_link.h"
#include "tests/support/console_fixture.h"
#include "tests/support/log_reading.h"
#include "tests/support/process_gauges.h"
#include "tests/support/pty_board.h"
#include "tests/support/relative_cost.h"
#include "tests/support/settings_fixture.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

constexpr int Patience = 10000;

// Presses a key where the keyboard focus is, as the user's keyboard would.
void press(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
{
    QWidget *focus = QApplication::focusWidget();
    QVERIFY(focus);
    QTest::keyClick(focus, key, modifiers);
}

// From the log, Tab goes to its "Limpar" and Shift+Tab back before the log; neither types.
void checkTabLeavesTheLog(QWidget *window, TrafficLog *log, QPushButton *clear)
{
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    log->addLine(u"[Rx] 2;1;1;"_s);
    const QString text = log->toPlainText();

    log->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), log);
    press(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), clear);
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), log);
    press(Qt::Key_Tab, Qt::ShiftModifier); // Shift+Tab as most keyboards send it
    QVERIFY(QApplication::focusWidget() != log);
    QVERIFY(QApplication::focusWidget() != clear);
    QVERIFY(window->isAncestorOf(QApplication::focusWidget()));
    press(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), log);
    QCOMPARE(log->toPlainText(), text);

    // Ctrl+Tab types a tab where the cursor is, and the focus stays.
    log->moveCursor(QTextCursor::End);
    press(Qt::Key_Tab, Qt::ControlModifier);
    QCOMPARE(QApplication::focusWidget(), log);
    QCOMPARE(log->toPlainText(), text + u'\t');
}

// A command line as long as an edit held by default, without a space for the wrap to break at.
QString longCommand(QChar first)
{
    QString command(32767, first);
    for (qsizetype i = 0; i < command.size(); ++i)
        command[i] = QChar(char16_t(first.unicode() + i % 26));
    return command;
}

// The sent line stands in the log whole, in pieces none longer than the bound.
void checkLoggedInPieces(const TrafficLog *log, const QString &sentLine, int times)
{
    for (const QString &block : LogReading::shownLines(*log))
        QVERIFY(block.size() <= LogDisplay::MaxBlockLength);
    const QList<QStringList> entries = LogReading::shownEntries(*log);
    QCOMPARE(entries.size(), times);
    for (const QStringList &entry : entries)
        QCOMPARE(entry.join(QString()), sentLine);
}

} // namespace

class LogInWindowsTest : public QObject
{
    Q_OBJECT

private slots:
    void tabLeavesTheConsoleLog();
    void tabLeavesTheSettingsLog();
    void aLongCommandLineCostsLittlePerEnter();
    void aLongSettingsCommandIsLoggedInPieces();
};

void LogInWindowsTest::tabLeavesTheConsoleLog()
{
    ConsoleFixture c;
    checkTabLeavesTheLog(&c.form, c.log(), c.button(26));
}

void LogInWindowsTest::tabLeavesTheSettingsLog()
{
    SettingsFixture f;
    QVERIFY(f.show());
    checkTabLeavesTheLog(f.form.get(), f.log(), f.button("Button20"));
}

void LogInWindowsTest::aLongCommandLineCostsLittlePerEnter()
{
    // Not connected: each Enter sends nothing and still logs the line.
    ConsoleFixture c;
    c.form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&c.form));
    const QString command = longCommand(u'A');
    QLineEdit *commandLine = c.field(u"Edit1"_s);
    ConsoleControls::type(commandLine, command);
    QCOMPARE(commandLine->text(), command);
    commandLine->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), commandLine);
    // Against what an Enter has to do anyway, in the same window: the edit taking a key with
    // that text in it, and the log taking that line, the window drawn after each.
    constexpr int presses = 10;
    const RelativeCost::Costs costs = RelativeCost::bestInTurn(
        presses,
        [&] {
            press(Qt::Key_Return);
            c.form.repaint(); // the window drawn with the new line, as the user sees it
        },
        [&] {
            press(Qt::Key_End);
            c.log()->addLine(TrafficLog::TxPrefix + command);
            c.form.repaint();
        });
    qInfo("%d Enters with a %lld-character command line: the best took %s", presses,
          qlonglong(command.size()), qPrintable(costs.describe()));
    checkLoggedInPieces(c.log(), TrafficLog::TxPrefix + command, 2 * presses);
    QVERIFY2(costs.within(3, 5), "an Enter with a long command line stalled the window");
}

void LogInWindowsTest::aLongSettingsCommandIsLoggedInPieces()
{
    PtyBoard board(191); // a number the fixed COM table has no device for
    QVERIFY(board.isValid());
    SettingsFixture f;
    QVERIFY(f.show());
    f.openPort(191);
    QVERIFY(f.link()->isOpen());
    // Upper case already: the field makes capitals of what is typed.
    const QString command = longCommand(u'A');
    QGuiApplication::clipboard()->setText(command);
    QTest::keyClick(f.edit("Edit1"), Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(f.edit("Edit1")->text(), command);
    f.click("Button3");
    // The line is logged before it is sent, whether or not the output queue takes it.
    QTRY_VERIFY_WITH_TIMEOUT(f.log()->document()->blockCount() > 1, Patience);
    checkLoggedInPieces(f.log(), TrafficLog::TxPrefix + command, 1);
}

QTEST_MAIN(LogInWindowsTest)
#include "tst_log_in_windows.moc"
