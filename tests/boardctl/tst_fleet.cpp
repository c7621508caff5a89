// The simulator playing a fleet (--boards): its options, boards on consecutive TCP ports and COM
// numbers, each with its own parameters, settings and restart, and every COM link gone when it
// stops.
#include "tests/boardctl/fleet_process.h"
#include "tools/boardsim/options.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Starts the board simulator as a separate process and talks to it from outside: over TCP through
// exchange, and through the links it leaves in the user's data folder, whose paths are built here.
// Expected port and COM numbers are counted up from the first board's. Tests change one board and
// then ask its neighbours, so state shared by mistake would show. The option limits are checked
// directly on the parser, with no process started.
QString comEntry(int n)
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           u"/VelmoraBoardTool/ports/COM%1"_s.arg(n);
}

// One request and its answer, or what came before the connection ended.
QByteArray exchange(quint16 port, const QByteArray &message, qsizetype size)
{
    // Each call makes its own connection, so a value written in one call and read in the next must
    // have been kept by the board, not by the connection.
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(5000))
        return "no connection";
    socket.write(message);
    QByteArray answer;
    // The wait's result is ignored on purpose: after a time-out the short answer is returned, and
    // the caller's comparison shows what did arrive. The size counts CR and LF, so "2;1;1;" needs
    // 8.
    [[maybe_unused]] const bool complete = QTest::qWaitFor(
        [&] {
            answer += socket.readAll();
            return answer.size() >= size;
        },
        5000);
    return answer;
}

} // namespace

class FleetTest : public QObject
{
    Q_OBJECT

private slots:
    void options_data();
    void options();
    void consecutivePortsEachWithItsOwnState();
    void serialSidesOnConsecutiveComNumbers();
    void oneBoardRestartsAlone();
    void portTakenIsRefused();
};

// The limits apply to the last board, not the first. Three boards from port 65534 would end at
// 65536 and are refused, two end at 65535 and fit; three from COM255 would need COM257.
void FleetTest::options_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("error"); // a part of the message; empty: parses
    QTest::addColumn<int>("boards");
    QTest::newRow("one by default") << QStringList{} << QString() << 1;
    QTest::newRow("a fleet") << QStringList{u"--boards"_s, u"200"_s, u"--no-serial"_s} << QString()
                             << 200;
    QTest::newRow("none") << QStringList{u"--boards"_s, u"0"_s} << u"--boards takes"_s << 0;
    QTest::newRow("too many") << QStringList{u"--boards"_s, u"501"_s} << u"--boards takes"_s << 0;
    QTest::newRow("past the last port")
        << QStringList{u"--boards"_s, u"3"_s, u"--port"_s, u"65534"_s} << u"65535"_s << 0;
    QTest::newRow("last port fits")
        << QStringList{u"--boards"_s, u"2"_s, u"--port"_s, u"65534"_s} << QString() << 2;
    QTest::newRow("past COM256") << QStringList{u"--boards"_s, u"3"_s, u"--com"_s, u"255"_s}
                                 << u"COM256"_s << 0;
}

void FleetTest::options()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, error);
    BoardSim::OptionsStop stop;
    const auto parsed = BoardSim::parseOptions(arguments, &stop);
    if (!error.isEmpty()) {
        QVERIFY(!parsed);
        QVERIFY2(stop.message.contains(error), qPrintable(stop.message));
        return;
    }
    QVERIFY2(parsed, qPrintable(stop.message));
    QTEST(parsed->boards, "boards");
}

void FleetTest::consecutivePortsEachWithItsOwnState()
{
    FleetProcess fleet({u"--boards"_s, u"4"_s, u"--no-serial"_s});
    QVERIFY(fleet.start());
    const quint16 first = fleet.port(1);
    QVERIFY(first != 0);
    // Board numbers start at 1, so board n sits n - 1 ports above the first.
    for (int n = 2; n <= 4; ++n)
        QCOMPARE(fleet.port(n), quint16(first + n - 1));
    // The write goes to board 2 before any reading. Board 2 must then report 1 on a new connection
    // while its neighbours on both sides still report 0.
    QCOMPARE(exchange(fleet.port(2), "1;1;1;\r", 8), QByteArray("2;1;1;\r\n"));
    QCOMPARE(exchange(fleet.port(2), "2;1;\r", 8), QByteArray("2;1;1;\r\n"));
    QCOMPARE(exchange(fleet.port(1), "2;1;\r", 8), QByteArray("2;1;0;\r\n"));
    QCOMPARE(exchange(fleet.port(3), "2;1;\r", 8), QByteArray("2;1;0;\r\n"));
    QVERIFY(fleet.stop());
}

void FleetTest::serialSidesOnConsecutiveComNumbers()
{
    FleetProcess fleet({u"--boards"_s, u"3"_s, u"--com"_s, u"120"_s});
    QVERIFY(fleet.start());
    for (int n = 1; n <= 3; ++n) {
        QCOMPARE(fleet.comNumber(n), 119 + n);
        // The COM entry is a symbolic link to the board's pseudo-terminal, so both the target's
        // place and its existence are checked.
        const QString device = QFileInfo(comEntry(119 + n)).symLinkTarget();
        QVERIFY2(device.startsWith(u"/dev/pts/"_s) && QFileInfo::exists(device),
                 qPrintable(device));
    }
    QVERIFY(fleet.stop());
    // The link itself is tested, because exists() follows it and would report false for a link
    // left behind with its terminal gone.
    for (int n = 120; n <= 122; ++n)
        QVERIFY(!QFileInfo(comEntry(n)).isSymLink());
}

void FleetTest::oneBoardRestartsAlone()
{
    FleetProcess fleet({u"--boards"_s, u"2"_s, u"--no-serial"_s, u"--restart-ms"_s, u"300"_s});
    QVERIFY(fleet.start());
    QCOMPARE(exchange(fleet.port(2), "3;1;\r", 6), QByteArray("3;1;\r\n"));
    // Waiting for this line makes sure the restart has begun before board 1 is asked.
    QVERIFY(fleet.waitForLine(u"Board 2 restarting"_s));
    // The other board answers throughout.
    QCOMPARE(exchange(fleet.port(1), "2;53;\r", 9), QByteArray("2;53;1;\r\n"));
    QVERIFY(fleet.waitForLine(u"Board 2 ready"_s));
    QCOMPARE(exchange(fleet.port(2), "2;53;\r", 9), QByteArray("2;53;1;\r\n"));
    QVERIFY(!fleet.lines().contains(u"Board 1 restarting"_s));
    // One board coming back must not make the whole fleet announce itself as ready a second time.
    QCOMPARE(fleet.lines().count(u"Ready"_s), 1);
}

void FleetTest::portTakenIsRefused()
{
    FleetProcess first({u"--boards"_s, u"3"_s, u"--no-serial"_s});
    QVERIFY(first.start());
    // A second fleet whose ports overlap the first one's last board.
    FleetProcess second(
        {u"--boards"_s, u"2"_s, u"--no-serial"_s, u"--port"_s, QString::number(first.port(3))});
    QVERIFY(!second.start(5000));
    // The exit code means something only once the process has ended, so the test waits for that
    // before comparing it.
    QTRY_COMPARE_WITH_TIMEOUT(second.process().state(), QProcess::NotRunning, 5000);
    QCOMPARE(second.process().exitCode(), 1);
    QVERIFY2(second.log().contains(u"already in use"_s), qPrintable(second.log()));
}

QTEST_GUILESS_MAIN(FleetTest)
#include "tst_fleet.moc"
