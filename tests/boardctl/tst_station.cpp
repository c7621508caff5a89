// A production fixture: the simulator's, whose boards a test puts in and takes out, and the
// station that provisions each board put in, one after another, against one report.
#include "tests/boardctl/boardctl_run.h"
#include "tests/boardctl/fixture_process.h"
#include "tests/boardctl/plan_files.h"
#include "tools/boardctl/cli/outcome_banner.h"
#include "tools/boardctl/plan/mac_block.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

using namespace Qt::StringLiterals;

namespace {

// A station run at work: what it has printed so far, waited on by what it says.
class StationRun
{
public:
    // The environment is set before the start because QProcess hands it to the child as the child
    // starts; a later change would not reach the station. NO_COLOR goes on top of the system's own
    // variables, so PATH and the like are kept.
    explicit StationRun(const QStringList &arguments)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"NO_COLOR"_s, u"1"_s);
        process_.setProcessEnvironment(environment);
        startBoardCtl(process_, arguments);
    }
    // A QVERIFY that fails returns from the test at once, with the station perhaps still waiting
    // for a board. The destructor then ends it and waits up to 5 s, so that no station is left
    // holding the fixture's port when the next test begins.
    ~StationRun()
    {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }

    QString out()
    {
        // Reading takes the text out of QProcess's buffer, so each piece is added to out_ and the
        // whole is returned. Anything that reads the process directly would take text that
        // waitFor() then never sees.
        out_ += QString::fromUtf8(process_.readAllStandardOutput());
        return out_;
    }
    // Until it has printed text `times` times in all.
    bool waitFor(const QString &text, int times = 1)
    {
        // The count runs over everything printed since the start, not since the last call, so text
        // already there satisfies the wait at once. To wait for a prompt's second showing, pass
        // times = 2. A longer text that contains this one counts too: "insert bay-02 (row 2 of 5),
        // another board" is also a showing of "insert bay-02 (row 2 of 5)". Gives false after 30
        // s.
        return QTest::qWaitFor([&] { return out().count(text) >= times; }, 30000);
    }
    BoardCtlRun finish()
    {
        BoardCtlRun run = finishBoardCtl(process_);
        // What out() has already read is no longer in the process's buffer, so it is put in front
        // of what finishBoardCtl() collected. Without this, checks on run.out would miss whatever
        // was printed during the waits.
        run.out = out_ + run.out;
        return run;
    }
    // Call it only while the station runs: processId() is 0 for a process that is not running, and
    // kill() with pid 0 signals the caller's whole process group, the test included.
    void signal(int number) { ::kill(pid_t(process_.processId()), number); }
    // QProcess buffers the byte and sends it while events are processed, so a waitFor() or
    // finish() has to follow for the station to get it.
    void pressEnter() { process_.write("\n"); }

private:
    QProcess process_;
    QString out_;
};

// The report file's board records, each checked against the schema, and the last summary.
QList<QJsonObject> boardRecords(const QString &path, QJsonObject *summary = nullptr)
{
    // Records stay in file order, over all the runs that wrote to the file. Each summary met
    // replaces the one before, so after two runs the caller holds the second run's. With no
    // summary in the file the caller's object is left as it was.
    QList<QJsonObject> boards;
    for (const QJsonObject &object : fileLines(path)) {
        if (object[u"type"_s] == u"board"_s)
            boards << object;
        else if (summary && object[u"type"_s] == u"summary"_s)
            *summary = object;
    }
    return boards;
}

} // namespace

// Tests of the station against a real fixture process, together with the parts that can be checked
// without one: the banner text, the MAC block parser and the refusals. Each test that starts a
// fixture takes a COM number of its own, 190 to 195, so that their ports stay apart; a new one
// should take a number not in use here. StationRun::waitFor() sets the pace: boards go in and out,
// and signals are sent, once the station has printed that it is ready for them.
class StationTest : public QObject
{
    Q_OBJECT

private slots:
    void bannerSeenAcrossTheBench_data();
    void bannerSeenAcrossTheBench();
    void fixtureSwapsBoards();
    void batchOnOneFixture();
    void macBlocks_data();
    void macBlocks();
    void usedUpBlockStopsBeforeTheBoard();
    void confirmWaitsForEnter();
    void stoppedWhileWaiting_data();
    void stoppedWhileWaiting();
    void stoppedWithABoardAtWork();
    void refusedBeforeAnythingIsSent_data();
    void refusedBeforeAnythingIsSent();
};

void StationTest::bannerSeenAcrossTheBench_data()
{
    // The last column is the entire banner, blank lines and escapes included, since it is compared
    // for equality. Colour depends on terminal and noColor, the bell on terminal and a failure,
    // which is why the last two rows differ in colour but both ring.
    QTest::addColumn<bool>("terminal");
    QTest::addColumn<bool>("noColor");
    QTest::addColumn<bool>("pass");
    QTest::addColumn<QString>("banner");
    const QString passLine = u"==========  PASS  bay-07  =========="_s;
    const QString failLine = u"##########  FAIL  bay-07: verify li=10.0.0.7: no  ##########"_s;
    QTest::newRow("pass, a file") << false << false << true << u"\n"_s + passLine + u"\n\n"_s;
    QTest::newRow("fail, a file: no bell, no colour")
        << false << false << false << u"\n"_s + failLine + u"\n\n"_s;
    QTest::newRow("pass, a terminal: green")
        << true << false << true << u"\n\x1b[1;30;42m"_s + passLine + u"\x1b[0m\n\n"_s;
    QTest::newRow("fail, a terminal: red and the bell")
        << true << false << false << u"\n\x1b[1;37;41m"_s + failLine + u"\x1b[0m\a\n\n"_s;
    QTest::newRow("fail, a terminal with NO_COLOR: the bell alone")
        << true << true << false << u"\n"_s + failLine + u"\a\n\n"_s;
}

void StationTest::bannerSeenAcrossTheBench()
{
    QFETCH(bool, terminal);
    QFETCH(bool, noColor);
    QFETCH(bool, pass);
    QFETCH(QString, banner);
    // The failure detail is handed over for passing rows as well; the expected PASS line has no
    // trace of it, so this also checks that a pass leaves the detail out.
    QCOMPARE(BoardCtl::outcomeBanner(u"bay-07"_s, pass, u"verify li=10.0.0.7: no"_s,
                                     BoardCtl::bannerStyle(terminal, noColor)),
             banner);
}

// Checks the simulator's fixture by itself, with single commands and no station, because the
// station tests below rest on this behaviour: an empty fixture is silent, settings belong to the
// board and not to the slot, and a faulty board forgets at its restart.
void StationTest::fixtureSwapsBoards()
{
    FixtureProcess fixture(190, {u"--restart-ms"_s, u"200"_s});
    QVERIFY(fixture.start());
    const QString tcp = fixture.tcp();
    // The fixture has a TCP port number even while it is empty; the connection is refused until a
    // board is in.
    QVERIFY(fixture.port() != 0);
    // Each call runs the program anew, so what it sees is the fixture's state at that moment and
    // not that of a link held open from before.
    const auto mac = [] { return runBoardCtl({u"serial"_s, u"COM190"_s, u"get"_s, u"mc"_s}); };
    const auto relay = [&] { return runBoardCtl({u"tcp"_s, tcp, u"get"_s, u"1"_s}); };
    // Empty: neither link answers.
    QCOMPARE(mac().exitCode, 1);
    QVERIFY2(relay().err.contains(u"refused"_s), qPrintable(relay().err));

    // act() gives the number of the board acted on. New boards are numbered in the order they are
    // first put in, and a board put back keeps its number: here 1, 2, 1 again, then 3 for the
    // faulty one. The last pair of a new board's MAC follows the same number.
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
    // The faulty board takes the value and reads it back correctly, so a check made before a
    // restart would pass it. The loss shows after the restart, which is why the batch test's plan
    // asks for one.
    QCOMPARE(runBoardCtl({u"serial"_s, u"COM190"_s, u"set"_s, u"li=10.0.0.43"_s}).exitCode, 0);
    QCOMPARE(runBoardCtl({u"serial"_s, u"COM190"_s, u"get"_s, u"li"_s}).out,
             u"li=10.0.0.43\tEndereço IP Local\n"_s);
    // --wait holds the run until the board is back; without it the read that follows could reach a
    // board still restarting.
    QCOMPARE(runBoardCtl({u"tcp"_s, tcp, u"restart"_s, u"--wait"_s}).exitCode, 0);
    QCOMPARE(runBoardCtl({u"serial"_s, u"COM190"_s, u"get"_s, u"li"_s}).out,
             u"li=192.168.0.200\tEndereço IP Local\n"_s);
    QVERIFY(fixture.stop());
}

// Plays a production shift: a good board, a board put back twice, a faulty one, a stop halfway and
// a second run that carries on from the report. The boards go in as 1 for bay-01, 1 again, 2
// faulty, 3 for bay-02, 4 for bay-03, 5 for bay-04 and 6 for bay-05; the MAC and li checks at the
// end depend on that order.
void StationTest::batchOnOneFixture()
{
    FixtureProcess fixture(191, {u"--restart-ms"_s, u"200"_s});
    QVERIFY(fixture.start());
    const QString tcp = fixture.tcp();
    QString rows = u"board,li,22,restart,mc\n"_s;
    for (int k = 1; k <= 5; ++k)
        rows += u"bay-0%1,10.0.0.%2,1,yes,next\n"_s.arg(k).arg(50 + k);
    PlanFile plan(rows);
    QTemporaryDir folder;
    const QString report = folder.filePath(u"r.jsonl"_s);
    // Both runs use the same arguments, and so the same report: it is how the second run knows
    // which rows are done and which MACs are given. The block /8 runs from :10 to :17, more than
    // the six MACs this test uses up.
    const QStringList arguments{
        u"station"_s, plan.path(),   u"--serial"_s, u"COM191"_s,      u"--tcp"_s,
        tcp,          u"--report"_s, report,        u"--mac-block"_s, u"02:00:00:00:00:10/8"_s};
    // The operator's loop: the station names the board, the fixture gets one, the station says
    // how it went and waits for it to go.
    const auto serve = [&](StationRun &station, const QString &prompt, const QString &insert,
                           int times, const QString &outcome) {
        // The order matters: a board goes in only once its prompt is out, and leaves only once its
        // outcome is printed. The outcome is waited for once, so it must be text not printed
        // earlier in the run. A QVERIFY that fails in here leaves the lambda alone: the test is
        // marked failed, but the next serve() still runs.
        QVERIFY2(station.waitFor(prompt, times), qPrintable(station.out()));
        QVERIFY(fixture.act(insert) > 0);
        QVERIFY2(station.waitFor(outcome), qPrintable(station.out()));
        QVERIFY(fixture.act(u"remove"_s) > 0);
    };
    {
        StationRun station(arguments);
        serve(station, u"insert bay-01 (row 1 of 5)"_s, u"insert"_s, 1, u"PASS  bay-01"_s);
        // Board 1 put back by mistake: refused by the MAC it was given, and the row still waits.
        serve(station, u"insert bay-02 (row 2 of 5)"_s, u"insert 1"_s, 1,
              u"FAIL  bay-02: this board (MAC 02:00:00:00:00:10) is done already, as bay-01"_s);
        // A board that loses its settings as it restarts fails its checks, and another takes
        // its row.
        serve(station, u"insert bay-02 (row 2 of 5)"_s, u"insert faulty"_s, 2,
              u"FAIL  bay-02: verify li=10.0.0.52: the board holds \"192.168.0.200\""_s);
        // The shorter prompt for row 2 has been printed already, so the wait is for the wording
        // that follows a failed board. The faulty board used up MAC :11, and this one gets :12.
        serve(station, u"insert bay-02 (row 2 of 5), another board"_s, u"insert"_s, 1,
              u"PASS  bay-02"_s);
        // With the prompt for bay-03 out and the fixture empty, the signal finds no board at work.
        // So bay-03 counts as not started, and bay-02 counts as done in spite of its earlier
        // failure: 2 done, 0 failed, 3 not started.
        QVERIFY2(station.waitFor(u"insert bay-03 (row 3 of 5)"_s), qPrintable(station.out()));
        station.signal(SIGTERM);
        const BoardCtlRun stopped = station.finish();
        QCOMPARE(stopped.exitCode, 128 + SIGTERM);
        QVERIFY2(stopped.out.contains(u"5 boards: 2 done, 0 failed, 3 not started"_s),
                 qPrintable(stopped.out));
    }
    {
        // The next run goes on at the next row not done.
        StationRun station(arguments);
        serve(station, u"insert bay-03 (row 3 of 5)"_s, u"insert"_s, 1, u"PASS  bay-03"_s);
        QVERIFY2(!station.out().contains(u"insert bay-01"_s), qPrintable(station.out()));
        serve(station, u"insert bay-04 (row 4 of 5)"_s, u"insert"_s, 1, u"PASS  bay-04"_s);
        serve(station, u"insert bay-05 (row 5 of 5)"_s, u"insert"_s, 1, u"PASS  bay-05"_s);
        // No signal and no key press here: the station ends by itself after the last row. Its
        // totals cover the whole plan, 3 done in this run and 2 skipped as done in the one before.
        const BoardCtlRun done = station.finish();
        QVERIFY2(done.exitCode == 0, qPrintable(done.out + done.err));
        QVERIFY2(done.out.contains(u"5 boards: 3 done, 0 failed, 2 skipped"_s),
                 qPrintable(done.out));
    }
    // One done record a board, each read after the restart, with its own MAC; the faulty
    // board's failure on the record too.
    QJsonObject summary;
    const QList<QJsonObject> records = boardRecords(report, &summary);
    QStringList doneBoards, macs, failed;
    // The report holds both runs, so the rows left over by the first appear with other outcomes,
    // such as not started; those go into neither list.
    for (const QJsonObject &record : records) {
        const QString outcome = record[u"outcome"_s].toString();
        if (outcome == u"done"_s) {
            doneBoards << record[u"board"_s].toString();
            macs << record[u"recorded"_s][u"mc"_s].toString();
            QStringList steps;
            for (const QJsonValue &step : record[u"steps"_s].toArray())
                steps << step[u"step"_s].toString();
            QVERIFY2(steps.indexOf(u"restart"_s) >= 0 &&
                         steps.indexOf(u"restart"_s) <
                             steps.indexOf(u"verify li=10.0.0.5"_s + doneBoards.back().right(1)),
                     qPrintable(steps.join(u", "_s)));
        } else if (outcome == u"failed"_s) {
            failed << record[u"board"_s].toString();
        }
    }
    doneBoards.sort();
    QCOMPARE(doneBoards,
             (QStringList{u"bay-01"_s, u"bay-02"_s, u"bay-03"_s, u"bay-04"_s, u"bay-05"_s}));
    // Two FAIL banners were shown for bay-02 but one failure is on record: the refusal of board 1,
    // put back by mistake, leaves no failed record.
    QCOMPARE(failed, QStringList{u"bay-02"_s});
    // The block in order across both runs, the MAC the faulty board was given not given again.
    macs.sort();
    QCOMPARE(macs,
             (QStringList{u"02:00:00:00:00:10"_s, u"02:00:00:00:00:12"_s, u"02:00:00:00:00:13"_s,
                          u"02:00:00:00:00:14"_s, u"02:00:00:00:00:15"_s}));
    // These are the second run's totals, the last summary in the file; the first run's had 2 done.
    QCOMPARE(summary[u"done"_s].toInt(), 3);
    QCOMPARE(summary[u"skipped"_s].toInt(), 2);
    // What a board holds once out: the settings it was given, kept over the restart (board 4
    // of the fixture was bay-03: board 2 was the faulty one).
    QVERIFY(fixture.act(u"insert 4"_s) == 4);
    QCOMPARE(runBoardCtl({u"serial"_s, u"COM191"_s, u"get"_s, u"li"_s}).out,
             u"li=10.0.0.53\tEndereço IP Local\n"_s);
}

void StationTest::macBlocks_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("first"); // empty: refused
    QTest::addColumn<QString>("last");
    QTest::addColumn<QString>("refusal");
    // The last pair is given in lower case and expected in upper case, the form macText() writes.
    QTest::newRow("range") << u"02:00:00:00:00:10-02:00:00:00:01:0f"_s << u"02:00:00:00:00:10"_s
                           << u"02:00:00:00:01:0F"_s << QString();
    // Dashes part the pairs as well as the two MACs: of the eleven here, the sixth is the one
    // between first and last.
    QTest::newRow("dashed MACs") << u"02-00-00-00-00-10-02-00-00-00-00-11"_s
                                 << u"02:00:00:00:00:10"_s << u"02:00:00:00:00:11"_s << QString();
    // Three MACs from :FE are 00:FE, 00:FF and 01:00, so the count has to carry into the fifth
    // pair.
    QTest::newRow("count, over a byte") << u"02:00:00:00:00:FE/3"_s << u"02:00:00:00:00:FE"_s
                                        << u"02:00:00:00:01:00"_s << QString();
    QTest::newRow("backwards") << u"02:00:00:00:00:10-02:00:00:00:00:01"_s << QString() << QString()
                               << u"the last MAC comes before the first"_s;
    QTest::newRow("count 0") << u"02:00:00:00:00:10/0"_s << QString() << QString()
                             << u"the count is not a number from 1"_s;
    // FE and FF are the last two values six pairs can hold, so a count of 3 has no third MAC to
    // give.
    QTest::newRow("past the end") << u"FF:FF:FF:FF:FF:FE/3"_s << QString() << QString()
                                  << u"would pass FF:FF:FF:FF:FF:FF"_s;
    QTest::newRow("not a MAC") << u"02:00:00:00:10/2"_s << QString() << QString()
                               << u"the first MAC is not six hex pairs"_s;
    QTest::newRow("one MAC alone")
        << u"02:00:00:00:00:10"_s << QString() << QString() << u"give FIRST-LAST or FIRST/COUNT"_s;
}

void StationTest::macBlocks()
{
    QFETCH(QString, text);
    QFETCH(QString, first);
    QFETCH(QString, last);
    QFETCH(QString, refusal);
    QString error;
    const auto block = BoardCtl::parseMacBlock(text, &error);
    // An empty first marks a row that must be refused, with the reason in error; such a row has no
    // block to go on with.
    if (first.isEmpty()) {
        QVERIFY(!block);
        QVERIFY2(error.contains(refusal), qPrintable(error));
        return;
    }
    QVERIFY2(block, qPrintable(error));
    QCOMPARE(BoardCtl::macText(block->first), first.toUpper());
    QCOMPARE(BoardCtl::macText(block->last), last.toUpper());
    // The lowest MAC not used, and none once every one is.
    QSet<quint64> used{block->first};
    QCOMPARE(BoardCtl::nextFreeMac(*block, used), std::optional<quint64>(block->first + 1));
    for (quint64 mac = block->first; mac <= block->last; ++mac)
        used.insert(mac);
    QCOMPARE(BoardCtl::nextFreeMac(*block, used), std::nullopt);
}

// One MAC for two rows: the first board gets it, and the station must stop before it asks for a
// second board that it could not finish.
void StationTest::usedUpBlockStopsBeforeTheBoard()
{
    FixtureProcess fixture(192);
    QVERIFY(fixture.start());
    PlanFile plan(u"board,mc\nbay-01,next\nbay-02,next\n"_s);
    QTemporaryDir folder;
    const QString report = folder.filePath(u"r.jsonl"_s);
    // --check accepts the plan although the block is one MAC short, and lists the MC step once for
    // each row. The shortage comes out in the real run, after bay-01.
    const BoardCtlRun check =
        runBoardCtl({u"station"_s, plan.path(), u"--serial"_s, u"COM192"_s, u"--check"_s,
                     u"--mac-block"_s, u"02:00:00:00:00:20/1"_s});
    QVERIFY2(check.exitCode == 0 &&
                 check.out.count(u"    MC and the next MAC of --mac-block, then read back\n"_s) ==
                     2,
             qPrintable(check.out + check.err));
    StationRun station({u"station"_s, plan.path(), u"--serial"_s, u"COM192"_s, u"--report"_s,
                        report, u"--mac-block"_s, u"02:00:00:00:00:20/1"_s});
    QVERIFY2(station.waitFor(u"insert bay-01 (row 1 of 2)"_s), qPrintable(station.out()));
    QCOMPARE(fixture.act(u"insert"_s), 1);
    QVERIFY2(station.waitFor(u"PASS  bay-01"_s), qPrintable(station.out()));
    QCOMPARE(fixture.act(u"remove"_s), 1);
    // The station is to end by itself once the board is out, with exit status 1 for a batch left
    // unfinished, not the 2 of a command refused at the start.
    const BoardCtlRun run = station.finish();
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(u"the MAC block 02:00:00:00:00:20/1 is used up (its 1 MAC given): "
                              u"stopping before bay-02"_s),
             qPrintable(run.err));
    QVERIFY2(!run.out.contains(u"insert bay-02"_s), qPrintable(run.out));
    // The fixture is empty again, so nothing answers. Board 1, put back next, shows that the MAC
    // it was given stayed with it.
    QCOMPARE(runBoardCtl({u"serial"_s, u"COM192"_s, u"get"_s, u"mc"_s}).exitCode, 1);
    QCOMPARE(fixture.act(u"insert 1"_s), 1);
    QCOMPARE(runBoardCtl({u"serial"_s, u"COM192"_s, u"get"_s, u"mc"_s}).out,
             u"mc=02:00:00:00:00:20\tMAC Address\n"_s);
}

// With --confirm the operator's Enter moves the station on, both for a board put in and for one
// taken out. Enter does not stand in for the board itself: pressed over an empty fixture, it
// brings another prompt and not a failure.
void StationTest::confirmWaitsForEnter()
{
    FixtureProcess fixture(193);
    QVERIFY(fixture.start());
    PlanFile plan(u"board,li\nbay-01,10.0.0.61\n"_s);
    QTemporaryDir folder;
    StationRun station({u"station"_s, plan.path(), u"--serial"_s, u"COM193"_s, u"--report"_s,
                        folder.filePath(u"r.jsonl"_s), u"--confirm"_s});
    QVERIFY2(station.waitFor(u"insert bay-01 (row 1 of 1), then press Enter"_s),
             qPrintable(station.out()));
    // Enter with the fixture empty: the station still asks the board.
    station.pressEnter();
    QVERIFY2(station.waitFor(u"no board answers on COM193: put it in and press Enter"_s),
             qPrintable(station.out()));
    QCOMPARE(fixture.act(u"insert"_s), 1);
    station.pressEnter();
    // The PASS banner comes before this prompt, so once the prompt is seen the banner can be
    // looked for without another wait.
    QVERIFY2(station.waitFor(u"take the board out and press Enter"_s), qPrintable(station.out()));
    QVERIFY(station.out().contains(u"PASS  bay-01"_s));
    // Still in the fixture, but Enter says it is out.
    station.pressEnter();
    // The run ends although the fixture still holds the board: for the removal, Enter is taken at
    // its word.
    const BoardCtlRun run = station.finish();
    QVERIFY2(run.exitCode == 0, qPrintable(run.out + run.err));
    QVERIFY2(run.out.contains(u"1 board: 1 done"_s), qPrintable(run.out));
}

void StationTest::stoppedWhileWaiting_data()
{
    // The name is what the summary's signal field must say. The exit status is 128 plus the
    // number, so SIGINT, which is 2, gives 130 and SIGTERM, 15, gives 143.
    QTest::addColumn<int>("signal");
    QTest::addColumn<QString>("name");
    QTest::newRow("Ctrl+C") << int(SIGINT) << u"SIGINT"_s;
    QTest::newRow("SIGTERM") << int(SIGTERM) << u"SIGTERM"_s;
    QTest::newRow("SIGHUP") << int(SIGHUP) << u"SIGHUP"_s;
}

void StationTest::stoppedWhileWaiting()
{
    QFETCH(int, signal);
    QFETCH(QString, name);
    FixtureProcess fixture(194);
    QVERIFY(fixture.start());
    PlanFile plan(u"board,li\nbay-01,10.0.0.71\nbay-02,10.0.0.72\n"_s);
    QTemporaryDir folder;
    const QString report = folder.filePath(u"r.jsonl"_s);
    StationRun station(
        {u"station"_s, plan.path(), u"--serial"_s, u"COM194"_s, u"--report"_s, report});
    // Signalling before the prompt could hit the program while it is still starting up; once the
    // prompt is out it is known to be waiting for a board.
    QVERIFY2(station.waitFor(u"insert bay-01 (row 1 of 2)"_s), qPrintable(station.out()));
    station.signal(signal);
    const BoardCtlRun run = station.finish();
    QCOMPARE(run.exitCode, 128 + signal);
    // Every row named in the report, and its summary written.
    QJsonObject summary;
    const QList<QJsonObject> records = boardRecords(report, &summary);
    QCOMPARE(records.size(), 2);
    for (const QJsonObject &record : records)
        QCOMPARE(record[u"outcome"_s].toString(), u"not started"_s);
    QCOMPARE(summary[u"signal"_s].toString(), name);
    QCOMPARE(summary[u"exitStatus"_s].toInt(), 128 + signal);
}

void StationTest::stoppedWithABoardAtWork()
{
    // Every answer late, so that the stop comes while the board is at work.
    FixtureProcess fixture(195, {u"--delay-ms"_s, u"1000"_s});
    QVERIFY(fixture.start());
    // gw and ds give bay-01 more work after li. With the stop falling on li, the log must then
    // hold no DS line.
    PlanFile plan(u"board,li,gw,ds\nbay-01,10.0.0.81,10.0.0.1,10.0.0.2\nbay-02,10.0.0.82,,\n"_s);
    QTemporaryDir folder;
    const QString report = folder.filePath(u"r.jsonl"_s);
    StationRun station({u"station"_s, plan.path(), u"--serial"_s, u"COM195"_s, u"--report"_s,
                        report, u"--timeout"_s, u"5000"_s});
    QVERIFY2(station.waitFor(u"insert bay-01 (row 1 of 2)"_s), qPrintable(station.out()));
    QCOMPARE(fixture.act(u"insert"_s), 1);
    // The fixture logs the line as the board receives it, while the answer is still a second away,
    // so the signal lands in the middle of the exchange.
    QVERIFY2(QTest::qWaitFor([&] { return fixture.log().contains(u"<- LI10.0.0.81"_s); }, 30000),
             qPrintable(fixture.log()));
    station.signal(SIGINT);
    const BoardCtlRun run = station.finish();
    QCOMPARE(run.exitCode, 128 + SIGINT);
    // The operator sees a plain FAIL, while the report tells the stop apart as interrupted;
    // bay-02, never asked for, is not started.
    QVERIFY2(run.out.contains(u"FAIL  bay-01"_s), qPrintable(run.out));
    QJsonObject summary;
    const QList<QJsonObject> records = boardRecords(report, &summary);
    QCOMPARE(records.size(), 2);
    QCOMPARE(records[0][u"outcome"_s].toString(), u"interrupted"_s);
    QCOMPARE(records[1][u"outcome"_s].toString(), u"not started"_s);
    QCOMPARE(summary[u"interrupted"_s].toInt(), 1);
    // The stop came in the exchange of li: the board was not given the rest.
    QVERIFY2(!fixture.log().contains(u"<- DS"_s), qPrintable(fixture.log()));
}

void StationTest::refusedBeforeAnythingIsSent_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("plan");
    QTest::addColumn<QStringList>("arguments"); // after the plan
    QTest::addColumn<QString>("refusal");
    const QStringList fixture{u"--serial"_s, u"COM200"_s, u"--report"_s, u"r.jsonl"_s};
    QTest::newRow("no fixture port")
        << u"station"_s << u"board\nb\n"_s << QStringList{u"--report"_s, u"r.jsonl"_s}
        << u"station needs the fixture's COM port: --serial COMn."_s;
    QTest::newRow("no report") << u"station"_s << u"board\nb\n"_s
                               << QStringList{u"--serial"_s, u"COM200"_s}
                               << u"station needs --report FILE"_s;
    QTest::newRow("a row on another port")
        << u"station"_s << u"board,serial\nb,COM201\n"_s << fixture
        << u"line 2: the row's serial COM201 is not the fixture's COM200"_s;
    QTest::newRow("a row on TCP, the fixture without")
        << u"station"_s << u"board,tcp\nb,127.0.0.1:4000\n"_s << fixture
        << u"line 2: the row's tcp 127.0.0.1:4000 is not the fixture's (none)"_s;
    QTest::newRow("a row without a name") << u"station"_s << u"li\n10.0.0.1\n"_s << fixture
                                          << u"line 2: a station's rows need a board name"_s;
    QTest::newRow("mc=next without a block") << u"station"_s << u"board,mc\nb,next\n"_s << fixture
                                             << u"line 2: mc=next needs --mac-block"_s;
    QTest::newRow("a block that is none")
        << u"station"_s << u"board,mc\nb,next\n"_s
        << fixture + QStringList{u"--mac-block"_s, u"02:00/2"_s}
        << u"--mac-block \"02:00/2\": the first MAC is not six hex pairs"_s;
    QTest::newRow("two rows, one name")
        << u"station"_s << u"board\nb\nb\n"_s << fixture << u"line 2 and line 3"_s;
    QTest::newRow("restart neither yes nor no")
        << u"station"_s << u"board,restart\nb,soon\n"_s << fixture << u"restart is yes or no"_s;
    QTest::newRow("--json, the screen being the operator's")
        << u"station"_s << u"board\nb\n"_s << fixture + QStringList{u"--json"_s}
        << u"--json is for station --check only"_s;
    QTest::newRow("--only") << u"station"_s << u"board\nb\n"_s
                            << fixture + QStringList{u"--only"_s, u"b"_s}
                            << u"--only is not for station"_s;
    QTest::newRow("station options for provision")
        << u"provision"_s << u"board,tcp\nb,127.0.0.1:4000\n"_s << QStringList{u"--confirm"_s}
        << u"--confirm is for station only."_s;
    QTest::newRow("provision with mc=next")
        << u"provision"_s << u"board,tcp,mc\nb,127.0.0.1:4000,next\n"_s << QStringList()
        << u"line 2: mc=next takes a MAC from a station's --mac-block"_s;
}

void StationTest::refusedBeforeAnythingIsSent()
{
    QFETCH(QString, command);
    QFETCH(QString, plan);
    QFETCH(QStringList, arguments);
    QFETCH(QString, refusal);
    PlanFile file(plan);
    QTemporaryDir folder;
    // Rows name the report plainly as r.jsonl; here it becomes a path in the temporary folder,
    // where the last check looks for it. Rows without a report are left unchanged.
    arguments.replaceInStrings(u"r.jsonl"_s, folder.filePath(u"r.jsonl"_s));
    const BoardCtlRun run = runBoardCtl(QStringList{command, file.path()} + arguments);
    // Status 2 sets a refused command line or plan apart from a run that began and then failed,
    // which gives 1.
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.contains(refusal), qPrintable(run.err));
    // Nothing was begun: no report left behind.
    QVERIFY(!QFile::exists(folder.filePath(u"r.jsonl"_s)));
}

// The guiless main makes a QCoreApplication, so no display is needed, yet there is an event loop
// for the process and wait calls. The .moc include has to follow, because a class with Q_OBJECT is
// defined in this source file and not in a header.
QTEST_GUILESS_MAIN(StationTest)
#include "tst_station.moc"
