// The console window end to end against the simulated board: every parameter written and read
// back, the factory parameters, a restart, relay changes seen by a second console, and what each
// fault switch of the board does to the window.
#include "console/parameter_layout.h"
#include "protocol/board_protocol.h"
#include "tests/support/boardsim_process.h"
#include "tests/support/console_fixture.h"

#include <QElapsedTimer>
#include <QRegularExpression>

#include <cerrno>

#include <memory>
#include <vector>

namespace {

struct Parameter
{
    int address;
    int group;
    int writeButton; // the read button is the next one
    int factory;     // what the simulated board leaves the factory with
    int other;       // a value the factory does not give
};

// Every row of the parameter table, with the numbers the console gives its controls; the other
// value is the last item when the factory gives the first, else the first.
const std::vector<Parameter> &allParameters()
{
    static const std::vector<Parameter> parameters = [] {
        const auto numberIn = [](const QString &name) {
            return name.sliced(name.indexOf(QRegularExpression(u"\\d"_qs))).toInt();
        };
        std::vector<Parameter> built;
        for (const BoardProtocol::Parameter &p : BoardProtocol::parameters()) {
            const int index = int(built.size());
            built.push_back({p.address, numberIn(ParameterLayout::groupName(index)),
                             numberIn(ParameterLayout::writeButtonName(index)), p.factoryValue,
                             p.factoryValue == 0 ? int(p.items.size()) - 1 : 0});
        }
        return built;
    }();
    return parameters;
}

const Parameter &parameterOf(int address)
{
    for (const Parameter &p : allParameters()) {
        if (p.address == address)
            return p;
    }
    qFatal("no parameter %d", address);
}

struct Console
{
    explicit Console(const QStringList &arguments = {}) : sim(arguments) {}

    bool up() { return sim.start() && fixture.connectTo(sim.port()); }

    ConsoleWindow &form() { return fixture.form; }
    RadioGroup *group(int n) { return fixture.group(n); }
    int received() { return int(fixture.logText().count(TrafficLog::RxPrefix)); }
    QStringList reports() const { return fixture.presenter.texts(); }

    // Selects an item of a group with the mouse.
    void select(int groupNumber, int item) { ConsoleControls::clickItem(group(groupNumber), item); }

    // Brings the button's page up and clicks it, as a user would.
    void click(int button) { ConsoleControls::click(fixture.button(button)); }

    // Clicks and waits until `blocks` more blocks have come from the board.
    bool exchange(int button, int blocks = 1)
    {
        const int before = received();
        click(button);
        return QTest::qWaitFor([&] { return received() >= before + blocks; }, 5000);
    }

    // Reads a parameter into its group from another selection than the one expected, so only
    // the board's reply can bring the expected one.
    int readBack(const Parameter &p, int expected)
    {
        select(p.group, expected == 0 ? 1 : 0);
        if (!exchange(p.writeButton + 1))
            return -2;
        return group(p.group)->itemIndex();
    }

    BoardSimProcess sim;
    ConsoleFixture fixture;
};

} // namespace

class ConsoleEndToEndTest : public QObject
{
    Q_OBJECT

private slots:
    void everyParameterWrittenAndReadBack_data();
    void everyParameterWrittenAndReadBack();
    void factoryParametersOnTheNextReads();
    void restartEndsTheConnectionAndTheBoardComesBack();
    void relayChangesReachTheOtherConsole();
    void splitReplyIsTwoBlocksParsedAlone();
    void twoRepliesInOneBlockApplyTheFirst();
    void delayedReplyComesLate();
    void garbageBringsTheFailureReport();
    void resetEndsInErrorThenDisconnectedAndTheReport();
};

void ConsoleEndToEndTest::everyParameterWrittenAndReadBack_data()
{
    QTest::addColumn<int>("index");
    for (int i = 0; i < int(allParameters().size()); ++i)
        QTest::addRow("address %d", allParameters()[std::size_t(i)].address) << i;
}

void ConsoleEndToEndTest::everyParameterWrittenAndReadBack()
{
    QFETCH(int, index);
    const Parameter &p = allParameters()[std::size_t(index)];
    Console c;
    QVERIFY(c.up());
    QCOMPARE(c.readBack(p, p.factory), p.factory);

    c.select(p.group, p.other);
    if (p.address == BoardProtocol::AcknowledgeAddress) {
        // With acknowledge turned off the board takes the write in silence.
        c.click(p.writeButton);
    } else {
        QVERIFY(c.exchange(p.writeButton));
        QCOMPARE(c.group(p.group)->itemIndex(), p.other);
    }
    QCOMPARE(c.readBack(p, p.other), p.other);
    QVERIFY(c.reports().isEmpty());
}

void ConsoleEndToEndTest::factoryParametersOnTheNextReads()
{
    Console c;
    QVERIFY(c.up());
    // Acknowledge last: once it is off the board answers no write.
    for (const Parameter &p : allParameters()) {
        c.select(p.group, p.other);
        if (p.address != BoardProtocol::AcknowledgeAddress)
            QVERIFY(c.exchange(p.writeButton));
    }
    c.click(parameterOf(BoardProtocol::AcknowledgeAddress).writeButton);
    for (const Parameter &p : allParameters())
        QCOMPARE(c.readBack(p, p.other), p.other);

    QVERIFY(c.exchange(24));
    QVERIFY(c.fixture.logText().contains(u"[Rx] 3;3;"_qs));
    for (const Parameter &p : allParameters())
        QCOMPARE(c.readBack(p, p.factory), p.factory);
    QVERIFY(c.reports().isEmpty());
}

void ConsoleEndToEndTest::restartEndsTheConnectionAndTheBoardComesBack()
{
    Console c({u"--restart-ms"_qs, u"3000"_qs});
    QVERIFY(c.up());
    // All relays on at power-on, so the restart shows in the relay states.
    c.select(1, 1);
    QVERIFY(c.exchange(4));

    c.click(25);
    QTRY_COMPARE_WITH_TIMEOUT(c.form().statusText(), u"Socket disconnected..."_qs, 5000);
    QVERIFY(!c.fixture.button(2)->isEnabled());
    QVERIFY(c.fixture.button(1)->isEnabled());
    QVERIFY(c.reports().isEmpty());

    // While the board is down it refuses the connection.
    QVERIFY(c.sim.waitForLine(u"Restarting"_qs));
    QTest::mouseClick(c.fixture.button(1), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(
        c.reports(), QStringList{u"Asynchronous socket error %1."_qs.arg(ECONNREFUSED)}, 5000);
    QCOMPARE(c.form().statusText(), u"Socket error..."_qs);

    QVERIFY(c.sim.waitForLine(u"Ready"_qs, 2));
    QVERIFY(c.fixture.connectTo(c.sim.port()));
    QCOMPARE(c.readBack(parameterOf(1), 1), 1);
    QCOMPARE(c.readBack(parameterOf(BoardProtocol::PowerOnStateAddress), 1), 1);
}

void ConsoleEndToEndTest::relayChangesReachTheOtherConsole()
{
    Console first;
    QVERIFY(first.up());
    ConsoleFixture second;
    QVERIFY(second.connectTo(first.sim.port()));
    RadioGroup *relay3 = second.group(7);

    first.select(7, 1);
    QVERIFY(first.exchange(16));
    QTRY_COMPARE_WITH_TIMEOUT(relay3->itemIndex(), 1, 5000);

    // Not a relay: the other console is not told.
    first.select(4, 0);
    QVERIFY(first.exchange(10));
    first.select(7, 0);
    QVERIFY(first.exchange(16));
    QTRY_COMPARE_WITH_TIMEOUT(relay3->itemIndex(), 0, 5000);
    QCOMPARE(second.logText().count(TrafficLog::RxPrefix), 2);
}

void ConsoleEndToEndTest::splitReplyIsTwoBlocksParsedAlone()
{
    Console c({u"--split-replies"_qs, u"--split-gap-ms"_qs, u"400"_qs});
    QVERIFY(c.up());
    QTest::mouseClick(c.fixture.button(26), Qt::LeftButton);
    // LED logic 1 is on at the factory and off in the window.
    QVERIFY(c.exchange(11, 2));
    QCOMPARE(c.fixture.logText(), u"[Tx] 2;21;\n[Rx] 2;21\n[Rx] ;1;\n"_qs);
    QCOMPARE(c.group(4)->itemIndex(), 0);
    // The first half has no value field; the second is of no type the console acts on.
    QTRY_COMPARE_WITH_TIMEOUT(c.reports(), QStringList{u"'' is not a valid integer value."_qs},
                              5000);
}

void ConsoleEndToEndTest::twoRepliesInOneBlockApplyTheFirst()
{
    Console c({u"--double-replies"_qs});
    QVERIFY(c.up());
    QTest::mouseClick(c.fixture.button(26), Qt::LeftButton);
    QVERIFY(c.exchange(11));
    QCOMPARE(c.fixture.logText(), u"[Tx] 2;21;\n[Rx] 2;21;1;\n     2;22;1;\n"_qs);
    QCOMPARE(c.group(4)->itemIndex(), 1);
    QCOMPARE(c.group(6)->itemIndex(), 0);
    QVERIFY(c.reports().isEmpty());
}

void ConsoleEndToEndTest::delayedReplyComesLate()
{
    Console c({u"--delay-ms"_qs, u"600"_qs});
    QVERIFY(c.up());
    QElapsedTimer clock;
    clock.start();
    c.click(11);
    QTRY_COMPARE_WITH_TIMEOUT(c.group(4)->itemIndex(), 1, 5000);
    QVERIFY2(clock.elapsed() >= 550, qPrintable(QString::number(clock.elapsed())));
}

void ConsoleEndToEndTest::garbageBringsTheFailureReport()
{
    Console c({u"--garbage-every"_qs, u"2"_qs});
    QVERIFY(c.up());
    QVERIFY(c.exchange(11));
    QCOMPARE(c.group(4)->itemIndex(), 1);
    QVERIFY(c.exchange(11));
    QTRY_COMPARE_WITH_TIMEOUT(c.reports(),
                              QStringList{u"'~#%&§¿*' is not a valid integer value."_qs}, 5000);
    QVERIFY(c.fixture.logText().contains(u"[Rx] ~#%&§¿*;@!"_qs));
    // The connection carries on.
    QVERIFY(c.fixture.isConnected());
    c.select(4, 0);
    QVERIFY(c.exchange(11));
    QCOMPARE(c.group(4)->itemIndex(), 1);
}

void ConsoleEndToEndTest::resetEndsInErrorThenDisconnectedAndTheReport()
{
    Console c({u"--reset-after"_qs, u"1"_qs});
    QVERIFY(c.up());
    QVERIFY(c.exchange(11));
    c.fixture.statuses.clear();
    c.click(11);
    QTRY_COMPARE_WITH_TIMEOUT(c.form().statusText(), u"Socket disconnected..."_qs, 5000);
    QCOMPARE(c.fixture.statusTexts(),
             (QStringList{u"Socket error..."_qs, u"Socket disconnected..."_qs}));
    QVERIFY(!c.fixture.button(2)->isEnabled());
    QTRY_COMPARE_WITH_TIMEOUT(
        c.reports(), QStringList{u"Asynchronous socket error %1."_qs.arg(ECONNRESET)}, 5000);
}

QTEST_MAIN(ConsoleEndToEndTest)
#include "tst_console_e2e.moc"
