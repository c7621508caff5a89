// Board parameters through the real console window and a board on 127.0.0.1: what every
// control puts on the wire, and what every reply does to the radio groups.
#include "console/parameter_layout.h"
#include "protocol/board_protocol.h"
#include "tests/support/console_fixture.h"
#include "tests/support/loopback_peer.h"

#include <QApplication>
#include <QMessageBox>
#include <QRegularExpression>

using namespace ConsoleControls;

namespace {

struct Connected
{
    Connected()
    {
        QVERIFY(fixture.connectTo(board.port()));
        QVERIFY(board.waitForClient());
        QTest::mouseClick(fixture.button(26), Qt::LeftButton); // "Limpar"
    }

    RadioGroup *group(int n) const { return fixture.group(n); }

    // Sends one block from the board and waits until the console has read it as one block.
    bool deliver(const QByteArray &block)
    {
        const auto received = [this] { return fixture.logText().count(TrafficLog::RxPrefix); };
        const qsizetype before = received();
        board.send(block);
        if (!QTest::qWaitFor([&] { return received() > before; }, 5000))
            return false;
        return received() == before + 1 &&
               fixture.form.statusText() == u"Socket receive bytes: %1"_qs.arg(block.size());
    }

    BoardPeer board;
    ConsoleFixture fixture;
};

// Each row of the parameter table with the numbers of its radio group and its "Enviar" (its
// "Receber" is the next button), as the console names them.
struct TableRow
{
    int write, group, address, items;
};

QList<TableRow> tableRows()
{
    const auto numberIn = [](const QString &name) {
        return name.sliced(name.indexOf(QRegularExpression(u"\\d"_qs))).toInt();
    };
    QList<TableRow> rows;
    int index = 0;
    for (const BoardProtocol::Parameter &p : BoardProtocol::parameters()) {
        rows.append({numberIn(ParameterLayout::writeButtonName(index)),
                     numberIn(ParameterLayout::groupName(index)), p.address, int(p.items.size())});
        ++index;
    }
    return rows;
}

} // namespace

class ConsoleParametersTest : public QObject
{
    Q_OBJECT

private slots:
    void messageTable_data();
    void messageTable();
    void everyTableRowTalksToTheBoard();
    void commandLine();
    void writeAfterANoSelectionReply();
    void replies_data();
    void replies();
    void replyLandsWhicheverPageShows();
    void failedSendIsReportedAndNotLogged();
    void blocksGoOnBeingHandledBehindTheFailureReport();
};

void ConsoleParametersTest::messageTable_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("group");     // 0: none
    QTest::addColumn<int>("selection"); // set on the group before the click
    QTest::addColumn<QByteArray>("wire");

    for (const TableRow &row : tableRows()) {
        const int selection = row.items - 1; // the last item
        QTest::addRow("Button%d writes %d", row.write, row.address)
            << row.write << row.group << selection
            << u"1;%1;%2;\r"_qs.arg(row.address).arg(selection).toLatin1();
        QTest::addRow("Button%d writes %d unchanged", row.write, row.address)
            << row.write << row.group << 0 << u"1;%1;0;\r"_qs.arg(row.address).toLatin1();
        // The power-on state has always been read without its last ";".
        const QByteArray read = row.address == BoardProtocol::PowerOnStateAddress
                                    ? u"2;%1\r"_qs.arg(row.address).toLatin1()
                                    : u"2;%1;\r"_qs.arg(row.address).toLatin1();
        QTest::addRow("Button%d reads %d", row.write + 1, row.address)
            << row.write + 1 << 0 << 0 << read;
    }
    QTest::newRow("Button24 factory parameters") << 24 << 0 << 0 << QByteArray("3;3;\r");
    QTest::newRow("Button25 restart") << 25 << 0 << 0 << QByteArray("3;1;\r");
}

void ConsoleParametersTest::messageTable()
{
    QFETCH(int, button);
    QFETCH(int, group);
    QFETCH(int, selection);
    QFETCH(QByteArray, wire);
    Connected c;
    if (group) {
        clickItem(c.group(group), selection);
        QCOMPARE(c.group(group)->itemIndex(), selection);
    }
    // The button is on another page than the one showing: its page comes up, as a user would.
    QPushButton *control = c.fixture.button(button);
    click(control);
    QCOMPARE(c.board.receivedWhileServing(wire.size()), wire);
    QCOMPARE(c.fixture.logText(), TrafficLog::TxPrefix + QString::fromLatin1(wire.chopped(1)));

    // A second click sends it again.
    QTest::mouseClick(control, Qt::LeftButton);
    QCOMPARE(c.board.receivedWhileServing(2 * wire.size()), wire + wire);
    QCOMPARE(c.fixture.logText().count(TrafficLog::TxPrefix), 2);
    QVERIFY(c.fixture.presenter.boxes.isEmpty());
}

void ConsoleParametersTest::everyTableRowTalksToTheBoard()
{
    // Each row of the board's parameter table, found as a user finds it (its group by caption,
    // its buttons to the right of it): its write, its read and its reply reach the right place.
    Connected c;
    const QList<RadioGroup *> groups = c.fixture.form.findChildren<RadioGroup *>();
    for (const BoardProtocol::Parameter &parameter : BoardProtocol::parameters()) {
        const auto titled = [&](const RadioGroup *g) { return g->title() == parameter.caption; };
        RadioGroup *group = *std::find_if(groups.begin(), groups.end(), titled);
        QList<QPushButton *> buttons;
        for (QPushButton *b : group->parentWidget()->findChildren<QPushButton *>()) {
            if (b->geometry().center().y() > group->y() &&
                b->geometry().center().y() < group->y() + group->height())
                buttons << b;
        }
        std::sort(buttons.begin(), buttons.end(), [](auto *a, auto *b) { return a->x() < b->x(); });
        QVERIFY2(
            buttons.size() == 2,
            qPrintable(u"%1 buttons beside group at %2"_qs.arg(buttons.size()).arg(group->y())));
        const int last = int(parameter.items.size()) - 1;
        clickItem(group, last);
        c.board.takeReceived();
        QTest::mouseClick(buttons[0], Qt::LeftButton);
        const QByteArray write = u"1;%1;%2;\r"_qs.arg(parameter.address).arg(last).toLatin1();
        QCOMPARE(c.board.receivedWhileServing(write.size()), write);
        c.board.takeReceived();
        QTest::mouseClick(buttons[1], Qt::LeftButton);
        QByteArray read = u"2;%1;\r"_qs.arg(parameter.address).toLatin1();
        if (parameter.address == BoardProtocol::PowerOnStateAddress)
            read = "2;52\r"; // the one read the console has always sent without its ";"
        QCOMPARE(c.board.receivedWhileServing(read.size()), read);
        QVERIFY(c.deliver(u"2;%1;0;"_qs.arg(parameter.address).toLatin1()));
        QCOMPARE(group->itemIndex(), 0);
    }
    QVERIFY(c.fixture.presenter.boxes.isEmpty());
}

void ConsoleParametersTest::commandLine()
{
    Connected c;
    QLineEdit *commandLine = c.fixture.field(u"Edit1"_qs);
    // Sent exactly as typed, blanks and accents included, then a lone CR.
    type(commandLine, u" 2;1; Saída "_qs);
    QTest::mouseClick(c.fixture.button(3), Qt::LeftButton);
    QCOMPARE(c.board.receivedWhileServing(13), QByteArray(" 2;1; Sa\xED"
                                                          "da \r"));
    QCOMPARE(commandLine->text(), u" 2;1; Saída "_qs);

    // An empty line is a lone CR and a bare prefix; Enter does what the button does.
    c.board.takeReceived();
    QTest::mouseClick(c.fixture.button(26), Qt::LeftButton);
    type(commandLine, QString());
    QTest::keyClick(commandLine, Qt::Key_Return);
    QCOMPARE(c.board.receivedWhileServing(1), QByteArray("\r"));
    QCOMPARE(c.fixture.logText(), u"[Tx] "_qs);
}

void ConsoleParametersTest::writeAfterANoSelectionReply()
{
    Connected c;
    QVERIFY(c.deliver("2;1;-5;"));
    QCOMPARE(c.group(3)->itemIndex(), -1);
    click(c.fixture.button(8));
    QCOMPARE(c.board.receivedWhileServing(8), QByteArray("1;1;-1;\r"));
}

void ConsoleParametersTest::replies_data()
{
    QTest::addColumn<QByteArray>("block");
    QTest::addColumn<int>("group");     // 0: no group changes
    QTest::addColumn<int>("selection"); // of that group afterwards
    QTest::addColumn<QString>("failure");

    for (const TableRow &t : tableRows()) {
        QTest::addRow("address %d", t.address)
            << u"2;%1;1;"_qs.arg(t.address).toLatin1() << t.group << 1 << QString();
        QTest::addRow("address %d past the end", t.address)
            << u"2;%1;7;"_qs.arg(t.address).toLatin1() << t.group << t.items - 1 << QString();
    }
    QTest::newRow("below minus one clears") << QByteArray("2;1;-5;") << 3 << -1 << QString();
    QTest::newRow("minus one clears") << QByteArray("2;21;-1;") << 4 << -1 << QString();
    QTest::newRow("trailing CR LF") << QByteArray("2;1;1;\r\n") << 3 << 1 << QString();
    QTest::newRow("two replies: the first acts")
        << QByteArray("2;1;1;2;2;1;") << 3 << 1 << QString();
    QTest::newRow("leading blank") << QByteArray(" 2;1;1;") << 3 << 1 << QString();
    QTest::newRow("type 1") << QByteArray("1;1;1;") << 0 << 0 << QString();
    QTest::newRow("type 3") << QByteArray("3;1;") << 0 << 0 << QString();
    QTest::newRow("unknown address") << QByteArray("2;30;1;") << 0 << 0 << QString();
    QTest::newRow("address 0") << QByteArray("2;0;1;") << 0 << 0 << QString();
    QTest::newRow("negative address") << QByteArray("2;-1;1;") << 0 << 0 << QString();
    QTest::newRow("no final semicolon")
        << QByteArray("2;1;1") << 0 << 0 << u"'' is not a valid integer value."_qs;
    QTest::newRow("CR LF only") << QByteArray("\r\n") << 0 << 0
                                << u"'' is not a valid integer value."_qs;
    QTest::newRow("text") << QByteArray("hello") << 0 << 0
                          << u"'' is not a valid integer value."_qs;
    QTest::newRow("OK") << QByteArray("OK;1;1;") << 0 << 0
                        << u"'OK' is not a valid integer value."_qs;
    // The report shows a field's line ends as the log does: further lines indented.
    QTest::newRow("leading CR LF")
        << QByteArray("\r\n2;1;1;") << 0 << 0 << u"'\n     2' is not a valid integer value."_qs;
    QTest::newRow("value with CR")
        << QByteArray("2;1;1\r\n;") << 0 << 0 << u"'1\n' is not a valid integer value."_qs;
}

void ConsoleParametersTest::replies()
{
    QFETCH(QByteArray, block);
    QFETCH(int, group);
    QFETCH(int, selection);
    QFETCH(QString, failure);
    Connected c;
    QVERIFY(c.deliver(block));
    // Logged as it came, whatever its fate; its further lines indented under its "[Rx] ".
    QString logged = TrafficLog::RxPrefix + QString::fromLatin1(block);
    logged.replace(u"\r\n"_qs, u"\n"_qs).replace(u'\r', u'\n');
    QStringList lines = logged.split(u'\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        if (!lines[i].isEmpty())
            lines[i].prepend(QString(TrafficLog::RxPrefix.size(), u' '));
    }
    QCOMPARE(c.fixture.logText(), lines.join(u'\n'));
    for (int n = 1; n <= int(BoardProtocol::parameters().size()); ++n)
        QCOMPARE(c.group(n)->itemIndex(), n == group ? selection : 0);
    if (failure.isEmpty()) {
        QTest::qWait(10);
        QVERIFY(c.fixture.presenter.boxes.isEmpty());
    } else {
        QTRY_COMPARE(c.fixture.presenter.boxes.size(), 1);
        QCOMPARE(c.fixture.presenter.boxes.first(), (ShownBox{u"VelmoraBoardTool"_qs, failure}));
    }
    // The connection is untouched and the next block is handled as usual.
    QVERIFY(c.fixture.isConnected());
    QVERIFY(c.deliver("2;53;1;"));
    QCOMPARE(c.group(2)->itemIndex(), 1);
}

void ConsoleParametersTest::replyLandsWhicheverPageShows()
{
    Connected c;
    QTabWidget *tabs = ConsoleControls::pages(c.fixture.form);
    showPageOf(c.fixture.button(16)); // "Saída 3"
    QCOMPARE(tabs->currentWidget(), page(c.fixture.form, u"ts3"_qs));
    QVERIFY(c.deliver("2;21;1;"));
    QCOMPARE(c.group(4)->itemIndex(), 1);
    QCOMPARE(c.group(4)->buttons()[1]->text(), u"Positiva (LED aceso = Relé ligado)"_qs);
    QCOMPARE(tabs->currentWidget(), page(c.fixture.form, u"ts3"_qs)); // the page stays
    QVERIFY(c.board.received().isEmpty());                            // and nothing is sent
}

void ConsoleParametersTest::failedSendIsReportedAndNotLogged()
{
    Connected c;
    QPushButton *read = c.fixture.button(9);
    showPageOf(read);
    c.board.resetConnection();
    // No event loop runs between the clicks, so a send is the first to hear of the reset.
    for (int i = 0; i < 1000 && read->isEnabled(); ++i)
        QTest::mouseClick(read, Qt::LeftButton);
    QVERIFY(!c.fixture.isConnected());
    const QStringList log = c.fixture.logText().split(u'\n');
    QTRY_COMPARE(c.fixture.presenter.boxes.size(), 1);
    const QString report = c.fixture.presenter.boxes.first().text;
    QVERIFY2(report.startsWith(u"Windows socket error: "_qs) &&
                 report.endsWith(u"on API 'send'"_qs),
             qPrintable(report));
    // Every click before the failing one was logged; the failing one was not.
    QCOMPARE(log.count(u"[Tx] 2;1;"_qs), c.board.received().count("2;1;\r"));
    QCOMPARE(c.fixture.form.statusText(), u"Socket disconnected..."_qs);
    QVERIFY(!read->isEnabled());
}

void ConsoleParametersTest::blocksGoOnBeingHandledBehindTheFailureReport()
{
    // The real modal box: while it is open, the next block is still logged and applied.
    BoardPeer board;
    Application app; // shows real boxes
    ConsoleWindow form(app.guard(), app.presenter());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    open(form, u"127.0.0.1"_qs, board.portText());
    QTRY_VERIFY_WITH_TIMEOUT(link(form)->isConnected(), 5000);
    QVERIFY(board.waitForClient());

    QString caption;
    QString text;
    bool appliedBehindTheBox = false;
    bool secondSent = false;
    int polls = 0;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || ++polls > 250)
            return;
        if (!secondSent) {
            caption = box->windowTitle();
            text = box->text();
            board.send("2;1;1;");
            secondSent = true;
            return;
        }
        if (group(form, 3)->itemIndex() == 1) {
            appliedBehindTheBox = true;
            box->button(QMessageBox::Ok)->click();
        }
    });
    poll.start();
    board.send("OK;1;1;");
    QTRY_VERIFY_WITH_TIMEOUT(appliedBehindTheBox, 10000);
    QTRY_VERIFY(!QApplication::activeModalWidget());
    QCOMPARE(caption, u"VelmoraBoardTool"_qs);
    QCOMPARE(text, u"'OK' is not a valid integer value."_qs);
    QCOMPARE(logText(form), u"[Rx] OK;1;1;\n[Rx] 2;1;1;"_qs);
}

QTEST_MAIN(ConsoleParametersTest)
#include "tst_console_parameters.moc"
