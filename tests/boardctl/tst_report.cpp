// velmora-boardctl provision's record of a run, as a production line keeps it: a report that
// holds an earlier run is never truncated, a second run on a report at work stops at once, a
// resume into its own report appends (a first pass of a loop included), a resume trusts only
// what parses and skips a board only when its row is as it was done, and the report may go to
// standard output.
#include "tests/boardctl/boardctl_run.h"
#include "tests/boardctl/plan_files.h"
#include "tests/boardctl/report_schema.h"
#include "tests/boardctl/scripted_board.h"
#include "tests/boardctl/serial_responder.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

QList<int> connectionsOf(const SlowFleet &fleet)
{
    QList<int> counts;
    for (const auto &board : fleet.boards)
        counts << board->connections();
    return counts;
}

int countType(const QList<QJsonObject> &lines, const QString &type)
{
    return int(std::count_if(lines.begin(), lines.end(), [&](const QJsonObject &line) {
        return line.value(u"type"_s).toString() == type;
    }));
}

} // namespace

class ReportTest : public QObject
{
    Q_OBJECT

private slots:
    void earlierReportKept_data();
    void earlierReportKept();
    void secondRunOnAReportAtWork_data();
    void secondRunOnAReportAtWork();
    void everyPassOfALoopAppends();
    void resumeTrustsOnlyWhatParses_data();
    void resumeTrustsOnlyWhatParses();
    void editedRowDoneAgain();
    void reportOnStandardOutput();
    void reportToAFifo();
    void writeCutShortTakenBack();
    void everyAttemptKept();
    void everyCheckReported();
    void macReadFromTwoBoards();
    void schemaHoldsEveryField_data();
    void schemaHoldsEveryField();
};

void ReportTest::earlierReportKept_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<bool>("kept"); // the file as it was before
    const QByteArray earlier =
        "{\"schema\":1,\"type\":\"plan\"}\n{\"schema\":1,\"type\":\"board\"}\n";
    QTest::newRow("an earlier report") << earlier << QStringList{} << 2 << true;
    QTest::newRow("an earlier report, replaced")
        << earlier << QStringList{u"--replace-report"_s} << 0 << false;
    QTest::newRow("an empty file") << QByteArray() << QStringList{} << 0 << false;
}

void ReportTest::earlierReportKept()
{
    QFETCH(QByteArray, before);
    QFETCH(QStringList, options);
    QFETCH(int, exitCode);
    QFETCH(bool, kept);
    SlowFleet fleet(2, 0);
    PlanFile plan(fleet.plan());
    const QString reportPath = plan.path() + u".jsonl"_s;
    writeBytes(reportPath, before);
    const BoardCtlRun run =
        runBoardCtl(QStringList{u"provision"_s, plan.path(), u"--report"_s, reportPath} + options);
    QVERIFY2(run.exitCode == exitCode, qPrintable(run.err));
    if (kept) {
        QCOMPARE(bytesOf(reportPath), before);
        QVERIFY2(run.err.contains(u"--replace-report"_s) && run.err.contains(reportPath),
                 qPrintable(run.err));
        QCOMPARE(connectionsOf(fleet), (QList<int>{0, 0}));
        return;
    }
    const QList<QJsonObject> lines = fileLines(reportPath);
    QCOMPARE(lines.size(), 1 + 2 + 1);
    QCOMPARE(lines.front().value(u"type"_s).toString(), u"plan"_s);
    QVERIFY(!lines.front().value(u"planDigest"_s).toString().isEmpty());
}

void ReportTest::secondRunOnAReportAtWork_data()
{
    QTest::addColumn<QStringList>("second"); // @REPORT: the report the first run writes
    QTest::addColumn<QString>("message");
    QTest::newRow("the same report")
        << QStringList{u"--report"_s, u"@REPORT"_s} << u"is in use by another run"_s;
    QTest::newRow("resumed into the same report")
        << QStringList{u"--resume"_s, u"@REPORT"_s, u"--report"_s, u"@REPORT"_s}
        << u"is in use by another run"_s;
    QTest::newRow("resumed from it, to another")
        << QStringList{u"--resume"_s, u"@REPORT"_s, u"--report"_s, u"@REPORT.2"_s}
        << u"is being written by another run"_s;
}

void ReportTest::secondRunOnAReportAtWork()
{
    QFETCH(QStringList, second);
    QFETCH(QString, message);
    SlowFleet fleet(4, 60);
    PlanFile plan(fleet.plan());
    const QString reportPath = plan.path() + u".jsonl"_s;
    QProcess first;
    startBoardCtl(first,
                  {u"provision"_s, plan.path(), u"--jobs"_s, u"1"_s, u"--report"_s, reportPath});
    QVERIFY(QTest::qWaitFor([&] { return fileLines(reportPath).size() >= 2; }, 20000));

    second.replaceInStrings(u"@REPORT"_s, reportPath);
    const BoardCtlRun refused = runBoardCtl(QStringList{u"provision"_s, plan.path()} + second);
    QCOMPARE(refused.exitCode, 2);
    // The holder by its process, as the system tells it.
    const QString holder = u"(process %1, velmora-boardctl)"_s.arg(first.processId());
    QVERIFY2(refused.err.contains(message) && refused.err.contains(holder),
             qPrintable(refused.err));
    QVERIFY(!QFile::exists(reportPath + u".2"_s));

    const BoardCtlRun run = finishBoardCtl(first);
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    // One run's report, every line whole: its plan, its four boards, its summary.
    const QList<QJsonObject> lines = fileLines(reportPath);
    QCOMPARE(lines.size(), 1 + 4 + 1);
    QCOMPARE(countType(lines, u"plan"_s), 1);
    QCOMPARE(countType(lines, u"board"_s), 4);
}

void ReportTest::everyPassOfALoopAppends()
{
    // One command line for every pass: the first finds no report and says so.
    SlowFleet fleet(3, 0);
    PlanFile plan(fleet.plan());
    const QString reportPath = plan.path() + u".jsonl"_s;
    const QStringList pass{u"provision"_s, plan.path(),   u"--resume"_s,
                           reportPath,     u"--report"_s, reportPath};
    const BoardCtlRun first = runBoardCtl(pass);
    QVERIFY2(first.exitCode == 0, qPrintable(first.err));
    QVERIFY2(first.err.contains(u"does not exist yet"_s), qPrintable(first.err));
    const QByteArray afterFirst = bytesOf(reportPath);
    QCOMPARE(fileLines(reportPath).size(), 1 + 3 + 1);

    const BoardCtlRun second = runBoardCtl(pass);
    QVERIFY2(second.exitCode == 0, qPrintable(second.err));
    QVERIFY2(second.out.endsWith(u"3 boards: 0 done, 0 failed, 3 skipped\n"_s),
             qPrintable(second.out));
    QCOMPARE(connectionsOf(fleet), (QList<int>{1, 1, 1}));
    // The first pass's record is still there, whole, the second's after it.
    const QByteArray afterSecond = bytesOf(reportPath);
    QVERIFY(afterSecond.startsWith(afterFirst));
    const QList<QJsonObject> lines = fileLines(reportPath);
    QCOMPARE(countType(lines, u"plan"_s), 2);
    QCOMPARE(countType(lines, u"summary"_s), 2);
}

void ReportTest::resumeTrustsOnlyWhatParses_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message"); // @REPORT: the report's path, @DIR its folder
    QTest::newRow("a last line cut short") << u"torn"_s << 0 << u"@REPORT: line 6 was cut short"_s;
    QTest::newRow("a line that does not parse")
        << u"corrupt"_s << 2 << u"@REPORT:3:73: unterminated string"_s;
    QTest::newRow("two runs' lines run together") << u"interleaved"_s << 2 << u"@REPORT:3:"_s;
    QTest::newRow("bare board lines, no plan line")
        << u"forged"_s << 2 << u"@REPORT:1:1: no plan line"_s;
    QTest::newRow("a report of another plan")
        << u"other plan"_s << 2 << u"is a report of the plan @DIR/other.csv, not of"_s;
    QTest::newRow("another schema") << u"schema"_s << 2 << u"@REPORT:2:1: a record of schema 9"_s;
    QTest::newRow("a line of 2 MiB")
        << u"long"_s << 2 << u"@REPORT:2:1: a line longer than 1 MiB"_s;
    QTest::newRow("a FIFO") << u"fifo"_s << 2 << u"not a regular file"_s;
}

void ReportTest::resumeTrustsOnlyWhatParses()
{
    QFETCH(QString, change);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    SlowFleet fleet(3, 0);
    PlanFile plan(fleet.plan());
    const QString reportPath = plan.path() + u".jsonl"_s;
    message.replace(u"@REPORT"_s, reportPath);
    message.replace(u"@DIR"_s, QFileInfo(reportPath).path());
    QCOMPARE(runBoardCtl({u"provision"_s, plan.path(), u"--report"_s, reportPath}).exitCode, 0);
    const QList<QByteArray> lines = bytesOf(reportPath).split('\n');
    QCOMPARE(lines.size(), 1 + 3 + 1 + 1); // the last one empty, after the last LF
    const QByteArray forged =
        "{\"schema\":2,\"type\":\"board\",\"board\":\"b1\",\"outcome\":\"done\"}\n";
    QByteArray changed;
    if (change == u"torn"_s) {
        changed = bytesOf(reportPath) + lines[1].left(40);
    } else if (change == u"corrupt"_s) {
        changed = lines[0] + '\n' + lines[1] + '\n' + lines[2].left(71) + '\n' + lines[3] + '\n';
    } else if (change == u"interleaved"_s) {
        changed = lines[0] + '\n' + lines[1] + '\n' + lines[2].left(30) + lines[3] + '\n';
    } else if (change == u"forged"_s) {
        changed = forged + forged;
    } else if (change == u"other plan"_s) {
        QByteArray plan = lines[0];
        plan.replace("plan.csv", "other.csv");
        const qsizetype digest = plan.indexOf("\"planDigest\":\"") + 14;
        plan[digest] = plan[digest] == '0' ? '1' : '0';
        changed = plan + '\n' + lines[1] + '\n';
    } else if (change == u"schema"_s) {
        changed = lines[0] + '\n' + QByteArray(forged).replace("\"schema\":2", "\"schema\":9");
    } else if (change == u"long"_s) {
        changed = lines[0] + '\n' + "{\"schema\":2,\"x\":\"" + QByteArray(2 << 20, 'x') + "\"}\n";
    }
    if (change == u"fifo"_s) {
        QFile::remove(reportPath);
        QCOMPARE(::mkfifo(QFile::encodeName(reportPath).constData(), 0600), 0);
    } else {
        writeBytes(reportPath, changed);
    }
    const QList<int> before = connectionsOf(fleet);

    const BoardCtlRun run =
        runBoardCtl({u"provision"_s, plan.path(), u"--resume"_s, reportPath, u"--report"_s,
                     change == u"fifo"_s ? reportPath + u".new"_s : reportPath});
    QVERIFY2(run.exitCode == exitCode, qPrintable(run.err));
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    if (exitCode != 0) {
        // Refused before anything went out, and the file as it was.
        QCOMPARE(connectionsOf(fleet), before);
        if (change != u"fifo"_s)
            QCOMPARE(bytesOf(reportPath), changed);
        return;
    }
    // The cut line taken off before this run appended: every line whole again, and the boards
    // the whole lines show done skipped.
    const QList<QJsonObject> after = fileLines(reportPath);
    QCOMPARE(after.size(), (1 + 3 + 1) * 2);
    QCOMPARE(connectionsOf(fleet), before);
}

void ReportTest::editedRowDoneAgain()
{
    SlowFleet fleet(3, 0);
    const QString text = fleet.plan();
    PlanFile plan(text);
    const QString reportPath = plan.path() + u".jsonl"_s;
    const QStringList pass{u"provision"_s, plan.path(),   u"--resume"_s,
                           reportPath,     u"--report"_s, reportPath};
    QCOMPARE(runBoardCtl(pass).exitCode, 0);

    // b2's parameter 3 edited since: that board is done again, with what the row now asks.
    QStringList rows = text.split(u'\n');
    QVERIFY(rows[2].startsWith(u"b2,"_s) && rows[2].endsWith(u",1,1,1"_s));
    rows[2].chop(1);
    rows[2] += u'0';
    writeBytes(plan.path(), rows.join(u'\n').toUtf8());
    const BoardCtlRun run = runBoardCtl(pass + QStringList{u"--json"_s});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QVERIFY2(run.err.contains(u"1 board done in %1 from rows that have changed since: done "
                              u"again (b2)"_s.arg(reportPath)),
             qPrintable(run.err));
    QCOMPARE(connectionsOf(fleet), (QList<int>{1, 2, 1}));
    const QJsonObject summary = run.report();
    QCOMPARE(summary.value(u"skipped"_s).toInt(), 2);
    QCOMPARE(summary.value(u"done"_s).toInt(), 1);
    QVERIFY(fleet.boards[1]->received().contains("1;3;0;"));
}

void ReportTest::reportOnStandardOutput()
{
    SlowFleet fleet(2, 0);
    PlanFile plan(fleet.plan());
    QTemporaryDir folder;
    QProcess process;
    process.setWorkingDirectory(folder.path());
    startBoardCtl(process, {u"provision"_s, plan.path(), u"--report"_s, u"-"_s});
    const BoardCtlRun run = finishBoardCtl(process);
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    const QList<QJsonObject> lines = BoardCtlRun::lines(run.out);
    QCOMPARE(lines.size(), 1 + 2 + 1);
    QCOMPARE(countType(lines, u"board"_s), 2);
    QVERIFY(QDir(folder.path()).isEmpty());
}

void ReportTest::reportToAFifo()
{
    // A FIFO with a reader takes the report as a file does; one that nothing reads is refused at
    // once rather than waited on before the first board.
    SlowFleet fleet(1, 0);
    PlanFile plan(fleet.plan());
    const QString fifo = plan.path() + u".fifo"_s;
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const BoardCtlRun unread = runBoardCtl({u"provision"_s, plan.path(), u"--report"_s, fifo});
    QCOMPARE(unread.exitCode, 2);
    QVERIFY2(unread.err.contains(u"a FIFO that nothing reads"_s), qPrintable(unread.err));
    QCOMPARE(fleet.boards[0]->connections(), 0);

    QProcess reader;
    reader.start(u"cat"_s, {fifo});
    QVERIFY(reader.waitForStarted());
    // cat opens the FIFO only once it runs: until then a writer finds no reader.
    BoardCtlRun read;
    QVERIFY(QTest::qWaitFor(
        [&] {
            read = runBoardCtl({u"provision"_s, plan.path(), u"--report"_s, fifo});
            return read.exitCode != 2;
        },
        10000));
    QVERIFY2(read.exitCode == 0, qPrintable(read.err));
    QVERIFY(QTest::qWaitFor([&] { return reader.state() == QProcess::NotRunning; }, 10000));
    QCOMPARE(BoardCtlRun::lines(QString::fromUtf8(reader.readAllStandardOutput())).size(), 3);
}

void ReportTest::writeCutShortTakenBack()
{
    // A file that may not grow past a few lines, as a disk that fills mid-run: the line that did
    // not fit is taken back off, so the file still ends in a whole line, and the run says why.
    SlowFleet fleet(6, 0);
    PlanFile plan(fleet.plan());
    const QString reportPath = plan.path() + u".jsonl"_s;
    QProcess process;
    process.setChildProcessModifier([] {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{1500, 1500};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    });
    startBoardCtl(process, {u"provision"_s, plan.path(), u"--report"_s, reportPath});
    const BoardCtlRun run = finishBoardCtl(process);
    QCOMPARE(run.exitCode, 3);
    QVERIFY2(
        run.err.contains(u"the report %1 could not be written: File too large"_s.arg(reportPath)),
        qPrintable(run.err));
    const QByteArray bytes = bytesOf(reportPath);
    QVERIFY2(bytes.size() > 0 && bytes.size() < 1500 && bytes.endsWith('\n'), bytes.constData());
    QCOMPARE(fileLines(reportPath).size(), bytes.count('\n'));
}

void ReportTest::everyAttemptKept()
{
    // The cable pulled after three settings: the first attempt gave the board li, sm and gw, the
    // second gets no answer at all. Both are on the record.
    int lines = 0;
    SerialResponder serial(
        170, [&lines, regular = SerialResponder::regularBoard()](const QByteArray &line) {
            return ++lines <= 3 ? regular(line) : QByteArray();
        });
    QVERIFY(serial.isValid());
    PlanFile plan(u"board,serial,li,sm,gw,ds\nbay,COM170,10.0.0.21,255.255.255.0,10.0.0.1,"
                  u"10.0.0.1\n"_s);
    const BoardCtlRun run =
        runBoardCtl({u"provision"_s, plan.path(), u"--json"_s, u"--timeout"_s, u"300"_s});
    QCOMPARE(run.exitCode, 1);
    const QJsonObject board = run.report().value(u"boards"_s).toArray().at(0).toObject();
    QCOMPARE(board.value(u"attempts"_s).toInt(), 2);
    QCOMPARE(board.value(u"failedStep"_s).toString(), u"set li=10.0.0.21"_s);
    QCOMPARE(board.value(u"steps"_s).toArray().size(), 0);
    const QJsonArray earlier = board.value(u"earlierAttempts"_s).toArray();
    QCOMPARE(earlier.size(), 1);
    const QJsonObject first = earlier.at(0).toObject();
    QCOMPARE(first.value(u"attempt"_s).toInt(), 1);
    QCOMPARE(first.value(u"outcome"_s).toString(), u"failed"_s);
    QCOMPARE(first.value(u"failedStep"_s).toString(), u"set ds=10.0.0.1"_s);
    QVERIFY(first.value(u"error"_s).toString().contains(u"no answer"_s));
    QVERIFY(!first.value(u"started"_s).toString().isEmpty());
    QStringList given;
    for (const QJsonValue &step : first.value(u"steps"_s).toArray()) {
        QVERIFY(step[u"ok"_s].toBool());
        given << step[u"step"_s].toString();
    }
    QCOMPARE(given,
             (QStringList{u"set li=10.0.0.21"_s, u"set sm=255.255.255.0"_s, u"set gw=10.0.0.1"_s}));

    // The text report says so too, the cable pulled again at the same place.
    lines = 0;
    const BoardCtlRun text = runBoardCtl({u"provision"_s, plan.path(), u"--timeout"_s, u"300"_s});
    QCOMPARE(text.exitCode, 1);
    QVERIFY2(text.out.contains(u"COM170: set li=10.0.0.21: "_s) &&
                 text.out.contains(u" (attempt 1 set 3 first)\n"_s),
             qPrintable(text.out));
}

void ReportTest::everyCheckReported()
{
    // Two identity checks that fail and a parameter to set: both checks are made and reported,
    // and the parameter is still set.
    SerialResponder serial(171, SerialResponder::regularBoard());
    QVERIFY(serial.isValid());
    ScriptedBoard tcp(ScriptedBoard::regularBoard());
    PlanFile plan(u"board,serial,tcp,li,1,verify\nbay,COM171,%1,10.0.0.21,1,set vr=1.0.8 "
                  u"mn=VLM-4RE\n"_s.arg(tcp.address()));
    const BoardCtlRun run = runBoardCtl({u"provision"_s, plan.path(), u"--json"_s});
    QCOMPARE(run.exitCode, 1);
    const QJsonObject board = run.report().value(u"boards"_s).toArray().at(0).toObject();
    QCOMPARE(board.value(u"attempts"_s).toInt(), 1);
    QCOMPARE(board.value(u"failedStep"_s).toString(), u"verify vr=1.0.8"_s);
    QMap<QString, QJsonObject> steps;
    QStringList order;
    for (const QJsonValue &step : board.value(u"steps"_s).toArray()) {
        steps.insert(step[u"step"_s].toString(), step.toObject());
        order << step[u"step"_s].toString();
    }
    // Over the serial port its settings, their read-back and the row's checks; then over TCP
    // its parameters and their read-back.
    QCOMPARE(order,
             (QStringList{u"set li=10.0.0.21"_s, u"verify li=10.0.0.21"_s, u"verify vr=1.0.8"_s,
                          u"verify mn=VLM-4RE"_s, u"set 1=1"_s, u"verify 1=1"_s}));
    QCOMPARE(steps[u"verify vr=1.0.8"_s].value(u"ok"_s).toBool(), false);
    QCOMPARE(steps[u"verify vr=1.0.8"_s].value(u"error"_s).toString(),
             u"the board holds \"1.0.7\", not \"1.0.8\""_s);
    QCOMPARE(steps[u"verify mn=VLM-4RE"_s].value(u"ok"_s).toBool(), false);
    QCOMPARE(steps[u"verify mn=VLM-4RE"_s].value(u"read"_s).toString(), u"VLM-4RE-ETH"_s);
    QCOMPARE(steps[u"verify li=10.0.0.21"_s].value(u"ok"_s).toBool(), true);
    QCOMPARE(steps[u"verify 1=1"_s].value(u"ok"_s).toBool(), true);
    QVERIFY(tcp.received().contains("1;1;1;"));

    const BoardCtlRun text = runBoardCtl({u"provision"_s, plan.path()});
    QVERIFY2(text.out.contains(u"COM171: verify vr=1.0.8: the board holds \"1.0.7\", not "
                               u"\"1.0.8\" (2 steps failed)"_s),
             qPrintable(text.out));
}

void ReportTest::macReadFromTwoBoards()
{
    // Two boards that answer with one MAC (both left at the factory's): the run warns, naming
    // them, and its summary holds them.
    SerialResponder first(172, SerialResponder::regularBoard());
    SerialResponder second(173, SerialResponder::regularBoard());
    SerialResponder third(174, [regular = SerialResponder::regularBoard()](const QByteArray &line) {
        return line.startsWith("MC") ? QByteArray("MC40:D8:55:10:40:09\r\n") : regular(line);
    });
    QVERIFY(first.isValid() && second.isValid() && third.isValid());
    PlanFile plan(u"board,serial,record\nb1,COM172,mc\nb2,COM173,mc\nb3,COM174,mc\n"_s);
    const BoardCtlRun run = runBoardCtl({u"provision"_s, plan.path(), u"--json"_s});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QVERIFY2(run.err.contains(u"the MAC 40:D8:55:10:40:00 was read from 2 boards: "_s),
             qPrintable(run.err));
    const QJsonArray shared = run.report().value(u"sharedMacs"_s).toArray();
    QCOMPARE(shared.size(), 1);
    QCOMPARE(shared.at(0)[u"mac"_s].toString(), u"40:D8:55:10:40:00"_s);
    QStringList boards;
    for (const QJsonValue &board : shared.at(0)[u"boards"_s].toArray())
        boards << board.toString();
    boards.sort();
    QCOMPARE(boards, (QStringList{u"b1"_s, u"b2"_s}));
    const BoardCtlRun text = runBoardCtl({u"provision"_s, plan.path()});
    QVERIFY2(
        text.out.endsWith(u"3 boards: 3 done, 0 failed; 1 MAC read from more than one board\n"_s),
        qPrintable(text.out));
}

void ReportTest::schemaHoldsEveryField_data()
{
    QTest::addColumn<QString>("type");  // the record to change
    QTest::addColumn<QString>("field"); // set to the value below, or taken away when it is null
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<QString>("error"); // a part of the validator's message
    QTest::newRow("a field not described")
        << u"board"_s << u"colour"_s << QJsonValue(u"red"_s) << u"$.colour is not described"_s;
    QTest::newRow("row as text") << u"board"_s << u"row"_s << QJsonValue(u"line 2"_s)
                                 << u"$.row is not of type integer"_s;
    QTest::newRow("no row digest")
        << u"board"_s << u"rowDigest"_s << QJsonValue() << u"$ lacks rowDigest"_s;
    QTest::newRow("an outcome of its own")
        << u"board"_s << u"outcome"_s << QJsonValue(u"half done"_s) << u"$.outcome is none"_s;
    QTest::newRow("a summary field not described")
        << u"summary"_s << u"boardsPerSecond"_s << QJsonValue(3) << u"is not described"_s;
    QTest::newRow("an older schema")
        << u"plan"_s << u"schema"_s << QJsonValue(1) << u"$.schema is not [2]"_s;
}

void ReportTest::schemaHoldsEveryField()
{
    // A real report is what the schema describes (every test that reads one holds it to the
    // schema); changed, it is not, so the check is one that can fail.
    QFETCH(QString, type);
    QFETCH(QString, field);
    QFETCH(QJsonValue, value);
    QFETCH(QString, error);
    SlowFleet fleet(1, 0);
    PlanFile plan(fleet.plan());
    const BoardCtlRun run = runBoardCtl({u"provision"_s, plan.path(), u"--json"_s});
    QCOMPARE(run.exitCode, 0);
    const QList<QJsonObject> lines = BoardCtlRun::lines(run.out);
    QCOMPARE(lines.size(), 3);
    const ReportSchema &schema = ReportSchema::shipped();
    QVERIFY(schema.isValid());
    for (const QJsonObject &line : lines) {
        QCOMPARE(schema.check(line), QString());
        if (line.value(u"type"_s).toString() != type)
            continue;
        QJsonObject changed = line;
        if (value.isNull())
            changed.remove(field);
        else
            changed.insert(field, value);
        const QString wrong = schema.check(changed);
        QVERIFY2(wrong.contains(error), qPrintable(wrong));
    }
}

QTEST_GUILESS_MAIN(ReportTest)
#include "tst_report.moc"
