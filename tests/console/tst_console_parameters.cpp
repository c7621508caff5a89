// Board parameters through the real console window and a board on 127.0.0.1: what every
// control puts on the wire, and what every reply does to the radio groups.
#include "console_fixture.h"
#include "loopback_peer.h"
#include "radio_group.h"
#include "traffic_log.h"

#include <QApplication>
#include <QMessageBox>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>

namespace {

struct Connected
{
    Connected()
    {
        QVERIFY(fixture.connectTo(board.port()));
        QVERIFY(board.waitForClient());
        fixture.form.Memo1->clear();
    }

    RadioGroup *group(int n) const { return fixture.form.findChild<RadioGroup *>(u"RadioGroup%1"_qs.arg(n)); }

    // Sends one block from the board and waits until the console has read it as one block.
    bool deliver(const QByteArray &block)
    {
        const auto received = [this] { return fixture.form.Memo1->toPlainText().count(TrafficLog::RxPrefix); };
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

} // namespace

class ConsoleParametersTest : public QObject
{
    Q_OBJECT

private slots:
    void messageTable_data();
    void messageTable();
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

    const struct
    {
        int write, group, address;
    } rows[] = {{4, 1, 52},  {6, 2, 53},  {8, 3, 1},   {10, 4, 21}, {12, 5, 2},
                {14, 6, 22}, {16, 7, 3},  {18, 8, 23}, {20, 9, 4},  {22, 10, 24}};
    for (const auto &row : rows) {
        const int selection = row.address == 52 ? 2 : 1;
        QTest::addRow("Button%d writes %d", row.write, row.address)
            << row.write << row.group << selection
            << u"1;%1;%2;\r"_qs.arg(row.address).arg(selection).toLatin1();
        QTest::addRow("Button%d writes %d unchanged", row.write, row.address)
            << row.write << row.group << 0 << u"1;%1;0;\r"_qs.arg(row.address).toLatin1();
        const QByteArray read = row.address == 52 ? QByteArray("2;52\r") : u"2;%1;\r"_qs.arg(row.address).toLatin1();
        QTest::addRow("Button%d reads %d", row.write + 1, row.address) << row.write + 1 << 0 << 0 << read;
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
    ConsoleWindow &form = c.fixture.form;
    if (group)
        c.group(group)->setItemIndex(selection);
    auto *control = form.findChild<QPushButton *>(u"Button%1"_qs.arg(button));
    // The button is on another page than the one showing: bring its page up, as a user would.
    for (QWidget *page = control->parentWidget(); page; page = page->parentWidget()) {
        if (form.pgc1->indexOf(page) >= 0)
            form.pgc1->setCurrentWidget(page);
    }
    QTest::mouseClick(control, Qt::LeftButton);
    QCOMPARE(c.board.receivedWhileServing(wire.size()), wire);
    QCOMPARE(form.Memo1->toPlainText(), TrafficLog::TxPrefix + QString::fromLatin1(wire.chopped(1)));

    // A second click sends it again.
    QTest::mouseClick(control, Qt::LeftButton);
    QCOMPARE(c.board.receivedWhileServing(2 * wire.size()), wire + wire);
    QCOMPARE(form.Memo1->toPlainText().count(TrafficLog::TxPrefix), 2);
    QVERIFY(c.fixture.presenter.boxes.isEmpty());
}

void ConsoleParametersTest::commandLine()
{
    Connected c;
    ConsoleWindow &form = c.fixture.form;
    // Sent exactly as typed, blanks and accents included, then a lone CR.
    form.Edit1->setText(u" 2;1; Saída "_qs);
    QTest::mouseClick(form.Button3, Qt::LeftButton);
    QCOMPARE(c.board.receivedWhileServing(13), QByteArray(" 2;1; Sa\xED" "da \r"));
    QCOMPARE(form.Edit1->text(), u" 2;1; Saída "_qs);

    // An empty line is a lone CR and a bare prefix; Enter does what the button does.
    c.board.takeReceived();
    form.Memo1->clear();
    form.Edit1->clear();
    QTest::keyClick(form.Edit1, Qt::Key_Return);
    QCOMPARE(c.board.receivedWhileServing(1), QByteArray("\r"));
    QCOMPARE(form.Memo1->toPlainText(), u"[Tx] "_qs);
}

void ConsoleParametersTest::writeAfterANoSelectionReply()
{
    Connected c;
    QVERIFY(c.deliver("2;1;-5;"));
    QCOMPARE(c.group(3)->itemIndex(), -1);
    c.fixture.form.pgc1->setCurrentWidget(c.fixture.form.ts1);
    QTest::mouseClick(c.fixture.form.Button8, Qt::LeftButton);
    QCOMPARE(c.board.receivedWhileServing(8), QByteArray("1;1;-1;\r"));
}

void ConsoleParametersTest::replies_data()
{
    QTest::addColumn<QByteArray>("block");
    QTest::addColumn<int>("group");     // 0: no group changes
    QTest::addColumn<int>("selection"); // of that group afterwards
    QTest::addColumn<QString>("failure");

    const struct
    {
        int address, group, items;
    } targets[] = {{1, 3, 2},  {2, 5, 2},  {3, 7, 2},  {4, 9, 2},  {21, 4, 2},
                   {22, 6, 2}, {23, 8, 2}, {24, 10, 2}, {52, 1, 3}, {53, 2, 2}};
    for (const auto &t : targets) {
        QTest::addRow("address %d", t.address) << u"2;%1;1;"_qs.arg(t.address).toLatin1() << t.group << 1 << QString();
        QTest::addRow("address %d past the end", t.address)
            << u"2;%1;7;"_qs.arg(t.address).toLatin1() << t.group << t.items - 1 << QString();
    }
    QTest::newRow("below minus one clears") << QByteArray("2;1;-5;") << 3 << -1 << QString();
    QTest::newRow("minus one clears") << QByteArray("2;21;-1;") << 4 << -1 << QString();
    QTest::newRow("trailing CR LF") << QByteArray("2;1;1;\r\n") << 3 << 1 << QString();
    QTest::newRow("two replies: the first acts") << QByteArray("2;1;1;2;2;1;") << 3 << 1 << QString();
    QTest::newRow("leading blank") << QByteArray(" 2;1;1;") << 3 << 1 << QString();
    QTest::newRow("type 1") << QByteArray("1;1;1;") << 0 << 0 << QString();
    QTest::newRow("type 3") << QByteArray("3;1;") << 0 << 0 << QString();
    QTest::newRow("unknown address") << QByteArray("2;30;1;") << 0 << 0 << QString();
    QTest::newRow("address 0") << QByteArray("2;0;1;") << 0 << 0 << QString();
    QTest::newRow("negative address") << QByteArray("2;-1;1;") << 0 << 0 << QString();
    QTest::newRow("no final semicolon") << QByteArray("2;1;1") << 0 << 0 << u"'' is not a valid integer value."_qs;
    QTest::newRow("CR LF only") << QByteArray("\r\n") << 0 << 0 << u"'' is not a valid integer value."_qs;
    QTest::newRow("text") << QByteArray("hello") << 0 << 0 << u"'' is not a valid integer value."_qs;
    QTest::newRow("OK") << QByteArray("OK;1;1;") << 0 << 0 << u"'OK' is not a valid integer value."_qs;
    QTest::newRow("leading CR LF") << QByteArray("\r\n2;1;1;") << 0 << 0
                                   << u"'\r\n2' is not a valid integer value."_qs;
    QTest::newRow("value with CR") << QByteArray("2;1;1\r\n;") << 0 << 0
                                   << u"'1\r\n' is not a valid integer value."_qs;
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
    QCOMPARE(c.fixture.form.Memo1->toPlainText(), lines.join(u'\n'));
    for (int n = 1; n <= 10; ++n)
        QCOMPARE(c.group(n)->itemIndex(), n == group ? selection : 0);
    if (failure.isEmpty()) {
        QTest::qWait(10);
        QVERIFY(c.fixture.presenter.boxes.isEmpty());
    } else {
        QTRY_COMPARE(c.fixture.presenter.boxes.size(), 1);
        QCOMPARE(c.fixture.presenter.boxes.first(), (ShownBox{u"VelmoraBoardTool"_qs, failure}));
    }
    // The connection is untouched and the next block is handled as usual.
    QVERIFY(c.fixture.form.ClientSocket1->isConnected());
    QVERIFY(c.deliver("2;53;1;"));
    QCOMPARE(c.group(2)->itemIndex(), 1);
}

void ConsoleParametersTest::replyLandsWhicheverPageShows()
{
    Connected c;
    c.fixture.form.pgc1->setCurrentWidget(c.fixture.form.ts3);
    QVERIFY(c.deliver("2;21;1;"));
    QCOMPARE(c.group(4)->itemIndex(), 1);
    QCOMPARE(c.group(4)->buttons()[1]->text(), u"Positiva (LED aceso = Relé ligado)"_qs);
    QCOMPARE(c.fixture.form.pgc1->currentWidget(), c.fixture.form.ts3); // the page stays
    QVERIFY(c.board.received().isEmpty());                                // and nothing is sent
}

void ConsoleParametersTest::failedSendIsReportedAndNotLogged()
{
    Connected c;
    ConsoleWindow &form = c.fixture.form;
    c.board.resetConnection();
    // No event loop runs in between, so a send is the first to hear of the reset.
    for (int i = 0; i < 1000 && form.ClientSocket1->isConnected(); ++i)
        c.fixture.app.guard().run([&] { form.Button9Click(); });
    QVERIFY(!form.ClientSocket1->isConnected());
    const QStringList log = form.Memo1->toPlainText().split(u'\n');
    QTRY_COMPARE(c.fixture.presenter.boxes.size(), 1);
    const QString report = c.fixture.presenter.boxes.first().text;
    QVERIFY2(report.startsWith(u"Windows socket error: "_qs) && report.endsWith(u"on API 'send'"_qs), qPrintable(report));
    // Every click before the failing one was logged; the failing one was not.
    QCOMPARE(log.count(u"[Tx] 2;1;"_qs), c.board.received().count("2;1;\r"));
    QCOMPARE(form.statusText(), u"Socket disconnected..."_qs);
    QVERIFY(!form.Button9->isEnabled());
}

void ConsoleParametersTest::blocksGoOnBeingHandledBehindTheFailureReport()
{
    // The real modal box: while it is open, the next block is still logged and applied.
    BoardPeer board;
    Application app; // shows real boxes
    ConsoleWindow form(app.guard(), app.presenter());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.MaskEdit1->setText(u"127.0.0.1"_qs);
    form.MaskEdit2->setText(board.portText());
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(form.ClientSocket1->isConnected(), 5000);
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
        if (form.RadioGroup3->itemIndex() == 1) {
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
    QCOMPARE(form.Memo1->toPlainText(), u"[Rx] OK;1;1;\n[Rx] 2;1;1;"_qs);
}

QTEST_MAIN(ConsoleParametersTest)
#include "tst_console_parameters.moc"
