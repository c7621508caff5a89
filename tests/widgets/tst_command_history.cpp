// Up and Down in the command lines: the walk through the lines sent in this run, as a table of
// keys and what the field then shows, and the same keys in both windows' real command lines.
#include "app/application.h"
#include "console/console_window.h"
#include "settings/settings_window.h"
#include "tests/support/console_connect.h"
#include "tests/support/loop_wait.h"
#include "tests/support/pty_board.h"
#include "tests/support/raw_board.h"
#include "tests/support/recording_presenter.h"
#include "widgets/command_history.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// One step of the walk: "send X" sends the field's X, "type X" replaces what is typed, "up",
// "down"; after each step the field shows what it lists.
struct Step
{
    // The text starts after the verb and one space and may be empty; up and down carry none.
    QString action;
    QString shown;
};

// Shared by apply() and walk(), and it outlives a row, so walk() clears it before the first step.
QString field; // what the field holds in the pure walk

// older() and newer() may return no value, which leaves the field as it is.
void apply(CommandHistory &history, const QString &action)
{
    if (action.startsWith(u"send "_s)) {
        // Both "send " and "type " are five characters long, so "send 2;1;" leaves "2;1;". The
        // field keeps the text after a send, as the rows expect.
        field = action.mid(5);
        history.add(field);
    } else if (action.startsWith(u"type "_s)) {
        field = action.mid(5);
    } else if (action == u"up"_s) {
        // older() is handed what the field holds, so that a half-typed line can come back from
        // newer() at the bottom of the walk.
        if (const auto shown = history.older(field))
            field = *shown;
    } else if (action == u"down"_s) {
        if (const auto shown = history.newer())
            field = *shown;
    }
}

} // namespace

// Lets addColumn() and QFETCH carry a list of steps. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(QList<Step>)

class CommandHistoryTest : public QObject
{
    Q_OBJECT

private slots:
    void walk_data();
    void walk();
    void theOldestGoPastTheBound();
    void boundedInCharacters_data();
    void boundedInCharacters();
    void consoleCommandLine();
    void aPastedLineTooLongToSendIsNotKept();
    void settingsCommandLine();
};

void CommandHistoryTest::walk_data()
{
    QTest::addColumn<QList<Step>>("steps");
    QTest::newRow("nothing sent: the keys change nothing")
        << QList<Step>{{u"type abc"_s, u"abc"_s}, {u"up"_s, u"abc"_s}, {u"down"_s, u"abc"_s}};
    QTest::newRow("newest first, then older, and no further") << QList<Step>{
        {u"send 2;1;"_s, u"2;1;"_s}, {u"send 2;2;"_s, u"2;2;"_s}, {u"send 3;1;"_s, u"3;1;"_s},
        {u"type "_s, QString()},     {u"up"_s, u"3;1;"_s},        {u"up"_s, u"2;2;"_s},
        {u"up"_s, u"2;1;"_s},        {u"up"_s, u"2;1;"_s}};
    QTest::newRow("the line being typed comes back at the bottom")
        << QList<Step>{{u"send a"_s, u"a"_s},  {u"send b"_s, u"b"_s}, {u"type half"_s, u"half"_s},
                       {u"up"_s, u"b"_s},      {u"up"_s, u"a"_s},     {u"down"_s, u"b"_s},
                       {u"down"_s, u"half"_s}, {u"down"_s, u"half"_s}};
    // With b kept twice, the second Up would show b again instead of a.
    QTest::newRow("a line sent again twice in a row is one step")
        << QList<Step>{{u"send a"_s, u"a"_s},
                       {u"send b"_s, u"b"_s},
                       {u"send b"_s, u"b"_s},
                       {u"up"_s, u"b"_s},
                       {u"up"_s, u"a"_s}};
    // Only neighbours are merged: after a, b, a the walk gives a, then b, and Down leads back
    // through a to the typed x.
    QTest::newRow("sending a line brought back starts the walk afresh") << QList<Step>{
        {u"send a"_s, u"a"_s}, {u"send b"_s, u"b"_s}, {u"type "_s, QString()}, {u"up"_s, u"b"_s},
        {u"up"_s, u"a"_s},     {u"send a"_s, u"a"_s}, {u"type x"_s, u"x"_s},   {u"up"_s, u"a"_s},
        {u"up"_s, u"b"_s},     {u"down"_s, u"a"_s},   {u"down"_s, u"x"_s}};
    // An empty line brought back is a value, not the absence of one, so Up must clear the z.
    QTest::newRow("an empty line is a line sent") << QList<Step>{{u"send a"_s, u"a"_s},
                                                                 {u"send "_s, QString()},
                                                                 {u"type z"_s, u"z"_s},
                                                                 {u"up"_s, QString()},
                                                                 {u"up"_s, u"a"_s}};
}

void CommandHistoryTest::walk()
{
    QFETCH(QList<Step>, steps);
    CommandHistory history;
    field.clear();
    for (const Step &step : steps) {
        apply(history, step.action);
        QVERIFY2(field == step.shown, qPrintable(step.action + u" shows "_s + field));
    }
}

void CommandHistoryTest::theOldestGoPastTheBound()
{
    CommandHistory history;
    for (qsizetype i = 0; i < CommandHistory::MaxLines + 10; ++i)
        history.add(QString::number(i));
    QCOMPARE(history.size(), CommandHistory::MaxLines);
    QString oldest;
    while (const auto shown = history.older(QString()))
        oldest = *shown;
    QCOMPARE(oldest, QString::number(10));
}

void CommandHistoryTest::boundedInCharacters_data()
{
    QTest::addColumn<qsizetype>("maxLineLength");
    QTest::addColumn<QList<qsizetype>>("sent"); // the lengths of the lines sent, oldest first
    QTest::addColumn<QList<qsizetype>>("kept"); // what Up walks through, newest first
    const qsizetype all = CommandHistory::MaxCharacters;
    // The bound is inclusive: 2046 characters are kept where 2046 is the limit. The 2047 of the
    // next row are not, and that line is left out whole rather than cut.
    QTest::newRow("a line at the bound is kept")
        << qsizetype(2046) << QList<qsizetype>{3, 2046} << QList<qsizetype>{2046, 3};
    QTest::newRow("a line past it is not, and the walk goes on below it")
        << qsizetype(2046) << QList<qsizetype>{3, 2047, 5} << QList<qsizetype>{5, 3};
    QTest::newRow("a 10 MB paste past the console's bound")
        << qsizetype(4 * 1024 * 1024 - 1) << QList<qsizetype>{4, 10 * 1000 * 1000}
        << QList<qsizetype>{4};
    // The two halves and the 2 together pass the bound, so the 1 and the older half go; the newer
    // half and the 2 stay.
    QTest::newRow("the oldest go once the characters are spent")
        << qsizetype(all / 2) << QList<qsizetype>{1, all / 2, all / 2, 2}
        << QList<qsizetype>{2, all / 2};
    // The line bound of twice MaxCharacters would let it in, so here the total bound refuses it,
    // and the 1 already held is not pushed out for it.
    QTest::newRow("no line longer than the whole bound")
        << qsizetype(2 * all) << QList<qsizetype>{1, all + 1} << QList<qsizetype>{1};
}

void CommandHistoryTest::boundedInCharacters()
{
    QFETCH(qsizetype, maxLineLength);
    QFETCH(QList<qsizetype>, sent);
    QFETCH(QList<qsizetype>, kept);
    CommandHistory history(maxLineLength);
    // Each line gets a letter of its own: a, b, c and so on. Two lines of the same length and
    // letter in a row would be one step, and the row with two halves would lose one of them.
    for (qsizetype i = 0; i < sent.size(); ++i)
        history.add(QString(sent[i], QChar(char16_t(u'a' + i))));
    QList<qsizetype> walked;
    while (const auto shown = history.older(u"typed"_s))
        walked << shown->size();
    QCOMPARE(walked, kept);
    // characters() has to count only the lines still held: 2046 and 3 in the first row make 2049.
    qsizetype characters = 0;
    for (qsizetype length : kept)
        characters += length;
    QCOMPARE(history.characters(), characters);
    QVERIFY(history.characters() <= CommandHistory::MaxCharacters);
}

void CommandHistoryTest::consoleCommandLine()
{
    Application application;
    application.createWindows();
    ConsoleWindow &console = *application.consoleWindow();
    console.show();
    RawBoard board;
    QVERIFY(connectConsole(console, board));

    auto *line = console.findChild<QLineEdit *>(u"Edit1"_s);
    // Enter and "Enviar" both send, and both go into the history.
    line->setText(u"2;1;"_s);
    QTest::keyClick(line, Qt::Key_Return);
    line->setText(u"2;52;"_s);
    QTest::mouseClick(console.findChild<QPushButton *>(u"Button3"_s), Qt::LeftButton);
    // receive() is asked for 11 bytes, 5 for 2;1; and 6 for 2;52;, each with its carriage return.
    QCOMPARE(board.receive(11), QByteArray("2;1;\r2;52;\r"));
    line->setText(u"1;1;"_s); // typed, not sent
    QTest::keyClick(line, Qt::Key_Up);
    QCOMPARE(line->text(), u"2;52;"_s);
    QTest::keyClick(line, Qt::Key_Up);
    QCOMPARE(line->text(), u"2;1;"_s);
    QTest::keyClick(line, Qt::Key_Down);
    QTest::keyClick(line, Qt::Key_Down);
    QCOMPARE(line->text(), u"1;1;"_s);
    // A line brought back goes out as it stands.
    QTest::keyClick(line, Qt::Key_Up);
    QTest::keyClick(line, Qt::Key_Up);
    QTest::keyClick(line, Qt::Key_Return);
    // The count includes what came before: 11 bytes and 5 more for the line sent again.
    QCOMPARE(board.receive(16), QByteArray("2;1;\r2;52;\r2;1;\r"));
}

void CommandHistoryTest::aPastedLineTooLongToSendIsNotKept()
{
    // Declared before the application, which is given its address, so that it is destroyed after
    // it.
    RecordingPresenter presenter;
    Application application(&presenter);
    application.createWindows();
    ConsoleWindow &console = *application.consoleWindow();
    console.show();
    RawBoard board;
    QVERIFY(connectConsole(console, board));

    auto *line = console.findChild<QLineEdit *>(u"Edit1"_s);
    line->setText(u"2;1;"_s);
    QTest::keyClick(line, Qt::Key_Return);
    QCOMPARE(board.receive(5), QByteArray("2;1;\r"));
    // Pasted: ten million characters, more than ever waits to go out at once.
    line->setText(QString(10 * 1000 * 1000, u'7'));
    QTest::keyClick(line, Qt::Key_Return);
    QTRY_COMPARE(presenter.boxes.size(), 1);
    line->setText(u"2;2;"_s);
    QTest::keyClick(line, Qt::Key_Up);
    QCOMPARE(line->text(), u"2;1;"_s);
    // A second Up stays on 2;1;, the only line held: the pasted one took no step.
    QTest::keyClick(line, Qt::Key_Up);
    QCOMPARE(line->text(), u"2;1;"_s);
    QTest::keyClick(line, Qt::Key_Down);
    QCOMPARE(line->text(), u"2;2;"_s);
}

void CommandHistoryTest::settingsCommandLine()
{
    Application application;
    application.createWindows();
    SettingsWindow &settings = *application.settingsWindow();
    settings.show();
    // The list counts from 0 and COM numbers from 1, so board 121 is chosen by index 120.
    PtyBoard board(121);
    QVERIFY(board.isValid());
    settings.findChild<QComboBox *>(u"ComboBox1"_s)->setCurrentIndex(120);
    QTest::mouseClick(settings.findChild<QPushButton *>(u"Button1"_s), Qt::LeftButton);
    auto *send = settings.findChild<QPushButton *>(u"Button3"_s);
    QVERIFY(send->isEnabled());

    auto *line = settings.findChild<QLineEdit *>(u"Edit1"_s);
    // Typed in lower case, yet the board receives VR and the walk shows VR: the capitals are what
    // is sent and kept.
    QTest::keyClicks(line, u"vr"_s);
    QTest::mouseClick(send, Qt::LeftButton);
    line->clear();
    QTest::keyClicks(line, u"mn"_s);
    QTest::mouseClick(send, Qt::LeftButton);
    // The bytes cross the pseudo-terminal in their own time, so this waits for both lines.
    QTRY_COMPARE(board.received(), QByteArray("VR\r\nMN\r\n"));
    line->clear();
    QTest::keyClicks(line, u"li"_s);
    QTest::keyClick(line, Qt::Key_Up);
    QCOMPARE(line->text(), u"MN"_s);
    QTest::keyClick(line, Qt::Key_Up);
    QCOMPARE(line->text(), u"VR"_s);
    QTest::keyClick(line, Qt::Key_Up);
    QCOMPARE(line->text(), u"VR"_s);
    QTest::keyClick(line, Qt::Key_Down);
    QCOMPARE(line->text(), u"MN"_s);
    QTest::keyClick(line, Qt::Key_Down);
    QCOMPARE(line->text(), u"LI"_s);
    // Enter does nothing special here: it sends nothing, and records nothing.
    QTest::keyClick(line, Qt::Key_Return);
    // Had Enter recorded LI, this Up would show LI and not MN.
    QTest::keyClick(line, Qt::Key_Up);
    QCOMPARE(line->text(), u"MN"_s);
    QCOMPARE(board.received(), QByteArray("VR\r\nMN\r\n"));
}

QTEST_MAIN(CommandHistoryTest)
#include "tst_command_history.moc"
