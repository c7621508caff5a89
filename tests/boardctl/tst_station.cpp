// A production fixture: the simulator's, whose boards a test puts in and takes out, and the
// station that provisions each board put in, one after another, against one report.
#include "tests/boardctl/boardctl_run.h"
#include "tests/boardctl/fixture_process.h"
#include "tests/boardctl/plan_files.h"

#include <QTest>

using namespace Qt::StringLiterals;

class StationTest : public QObject
{
    Q_OBJECT

private slots:
    void fixtureSwapsBoards();
};

void StationTest::fixtureSwapsBoards()
{
    FixtureProcess fixture(190, {u"--restart-ms"_s, u"200"_s});
    QVERIFY(fixture.start());
    const QString tcp = fixture.tcp();
    QVERIFY(fixture.port() != 0);
    const auto mac = [] { return runBoardCtl({u"serial"_s, u"COM190"_s, u"get"_s, u"mc"_s}); };
    const auto relay = [&] { return runBoardCtl({u"tcp"_s, tcp, u"get"_s, u"1"_s}); };
    // Empty: neither link answers.
    QCOMPARE(mac().exitCode, 1);
    QVERIFY2(relay().err.contains(u"refused"_s), qPrintable(relay().err));

    QCOMPARE(fixture.act(u"insert"_s), 1);
    QCOMPARE(mac().out, u"mc=40:D8:55:10:40:01\tMAC Address\n"_s);
    QCOMPARE(relay().exitCode, 0);
    QCOMPARE(runBoardCtl({u"serial"_s, u"COM190"_s, u"set"_s, u"li=10.0.0.41"_s}).exitCode, 0);
    QCOMPARE(fixture.act(u"remove"_s), 1);
    QCOMPARE(mac().exitCode, 1);
    QVERIFY2(relay().err.contains(u"refused"_s), qPrintable(relay().err));

    // The next board left the factory as every board does, with a MAC of its own.
    QCOMPARE(fixture.act(u"insert"_s), 2);
    QCOMPARE(mac().out, u"mc=40:D8:55:10:40:02\tMAC Address\n"_s);
    QCOMPARE(runBoardCtl({u"serial"_s, u"COM190"_s, u"get"_s, u"li"_s}).out,
             u"li=192.168.0.200\tEndereço IP Local\n"_s);
    QCOMPARE(fixture.act(u"remove"_s), 2);
    // A board put back holds what it was given.
    QCOMPARE(fixture.act(u"insert 1"_s), 1);
    QCOMPARE(runBoardCtl({u"serial"_s, u"COM190"_s, u"get"_s, u"li"_s}).out,
             u"li=10.0.0.41\tEndereço IP Local\n"_s);
    QCOMPARE(fixture.act(u"remove"_s), 1);

    // A faulty board keeps a setting until it restarts.
    QCOMPARE(fixture.act(u"insert faulty"_s), 3);
    QCOMPARE(runBoardCtl({u"serial"_s, u"COM190"_s, u"set"_s, u"li=10.0.0.43"_s}).exitCode, 0);
    QCOMPARE(runBoardCtl({u"serial"_s, u"COM190"_s, u"get"_s, u"li"_s}).out,
             u"li=10.0.0.43\tEndereço IP Local\n"_s);
    QCOMPARE(runBoardCtl({u"tcp"_s, tcp, u"restart"_s, u"--wait"_s}).exitCode, 0);
    QCOMPARE(runBoardCtl({u"serial"_s, u"COM190"_s, u"get"_s, u"li"_s}).out,
             u"li=192.168.0.200\tEndereço IP Local\n"_s);
    QVERIFY(fixture.stop());
}

QTEST_GUILESS_MAIN(StationTest)
#include "tst_station.moc"
