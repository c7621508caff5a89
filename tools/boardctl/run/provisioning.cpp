#include "tools/boardctl/run/provisioning.h"

#include "tools/boardctl/cli/console_output.h"
#include "tools/boardctl/cli/exit_status.h"
#include "tools/boardctl/cli/plain_text.h"
#include "tools/boardctl/cli/stop_signals.h"
#include "tools/boardctl/plan/plan_lint.h"
#include "tools/boardctl/plan/plan_preview.h"
#include "tools/boardctl/plan/row_digest.h"
#include "tools/boardctl/report/report_setup.h"
#include "tools/boardctl/report/report_stream.h"
#include "tools/boardctl/run/job_limit.h"
#include "tools/boardctl/run/progress_line.h"
#include "tools/boardctl/run/provisioner.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonDocument>

namespace BoardCtl {

// A name --only gives that the plan lacks is a typing error; a board done from a row that has
// changed since is done again.
std::optional<QList<bool>> rowsToRun(const Plan &plan, const RunSettings &settings,
                                     const QHash<QString, QString> &done, QList<bool> *skipped,
                                     QString *error)
{
    QSet<QString> only(settings.only.begin(), settings.only.end());
    for (const BoardPlan &board : plan.boards)
        only.remove(board.name());
    if (!only.isEmpty()) {
        *error = filled(u"--only names \"%1\", which is no board of the plan",
                        {escapedText(*only.begin())});
        return std::nullopt;
    }
    QList<bool> run;
    run.reserve(plan.boards.size());
    skipped->fill(false, plan.boards.size());
    QStringList changed;
    for (qsizetype i = 0; i < plan.boards.size(); ++i) {
        const QString name = plan.boards[i].name();
        const bool chosen = settings.only.isEmpty() || settings.only.contains(name);
        const auto found = chosen ? done.constFind(name) : done.constEnd();
        if (found != done.constEnd()) {
            (*skipped)[i] = *found == rowDigest(plan.boards[i]);
            if (!(*skipped)[i])
                changed << escapedText(name);
        }
        run << (chosen && !(*skipped)[i]);
    }
    if (!changed.isEmpty())
        printMessage(filled(u"%1 done in %2 from rows that have changed since: done again (%3)",
                            {changed.size() == 1 ? QStringLiteral("1 board")
                                                 : QStringLiteral("%1 boards").arg(changed.size()),
                             escapedText(settings.resumePath),
                             changed.mid(0, 10).join(QStringLiteral(", ")) +
                                 (changed.size() > 10 ? QStringLiteral(", ...") : QString())}));
    return run;
}

// --check: each board to run, what it would be sent, then a closing line (or object) with the
// totals and what the reading passed over.
int printCheck(const QString &planPath, const Plan &plan, const QList<bool> &toRun, bool json)
{
    const bool windows1252 = plan.encoding == PlanEncoding::Windows1252;
    if (windows1252 && !json)
        printOut(encodingLine(planPath));
    int boards = 0;
    qsizetype lines = 0;
    for (qsizetype i = 0; i < plan.boards.size(); ++i) {
        if (!toRun[i])
            continue;
        const QList<PreviewLine> preview = previewLines(plan.boards[i]);
        ++boards;
        lines += lineCount(preview);
        printOut(json ? QString::fromUtf8(QJsonDocument(previewJson(plan.boards[i], preview))
                                              .toJson(QJsonDocument::Compact)) +
                            u'\n'
                      : previewText(plan.boards[i], preview));
    }
    if (json) {
        const QJsonObject summary{{QStringLiteral("schema"), ReportSchema},
                                  {QStringLiteral("type"), QStringLiteral("checkSummary")},
                                  {QStringLiteral("plan"), planPath},
                                  {QStringLiteral("encoding"), windows1252
                                                                   ? QStringLiteral("windows-1252")
                                                                   : QStringLiteral("utf-8")},
                                  {QStringLiteral("boards"), boards},
                                  {QStringLiteral("lines"), lines},
                                  {QStringLiteral("emptyColumns"), plan.emptyColumns},
                                  {QStringLiteral("emptyRows"), plan.emptyRows}};
        printOut(QString::fromUtf8(QJsonDocument(summary).toJson(QJsonDocument::Compact)) + u'\n');
    } else {
        QString closing = filled(u"%1 %2, plan checked: would send %3 %4",
                                 {QString::number(boards),
                                  boards == 1 ? QStringLiteral("board") : QStringLiteral("boards"),
                                  QString::number(lines),
                                  lines == 1 ? QStringLiteral("line") : QStringLiteral("lines")});
        QStringList passed;
        if (plan.emptyColumns > 0)
            passed << filled(u"%1 empty %2 at the end of the header",
                             {QString::number(plan.emptyColumns), plan.emptyColumns == 1
                                                                      ? QStringLiteral("column")
                                                                      : QStringLiteral("columns")});
        if (plan.emptyRows > 0)
            passed << filled(u"%1 %2 of nothing but separators",
                             {QString::number(plan.emptyRows), plan.emptyRows == 1
                                                                   ? QStringLiteral("row")
                                                                   : QStringLiteral("rows")});
        if (!passed.isEmpty())
            closing += QStringLiteral(" (passed over: ") + passed.join(QStringLiteral(", ")) + u')';
        printOut(closing + u'\n');
    }
    return outputLost() ? ExitStatus::ReportLost : ExitStatus::Done;
}

bool prepareRows(const RunSettings &settings, const QString &planPath, const Plan &plan,
                 ReportSetup *setup, QList<bool> *toRun, QList<bool> *skipped)
{
    QString error;
    if (!setUpReport(settings, planPath, plan, setup, &error)) {
        printMessage(error);
        return false;
    }
    const auto rows = rowsToRun(plan, settings, setup->done, skipped, &error);
    if (!rows) {
        printMessage(error);
        setup->file.handle().abandon(settings.reportPath);
        return false;
    }
    *toRun = *rows;
    return true;
}

int runProvisioning(const ProvisionInvocation &invocation, const RunSettings &settings)
{
    QString error = checkJobLimit(settings.jobs);
    if (!error.isEmpty()) {
        printMessage(error);
        return ExitStatus::Usage;
    }
    auto plan = readPlan(invocation.planPath, &error);
    if (!plan) {
        printMessage(error);
        return ExitStatus::Usage;
    }
    for (const BoardPlan &board : plan->boards) {
        if (board.macFromBlock()) {
            printMessage(invocation.planPath + QStringLiteral(": ") + board.where() +
                         QStringLiteral(": mc=next takes a MAC from a station's --mac-block"));
            return ExitStatus::Usage;
        }
    }
    // What the rows say of one another is named like every other mistake of the plan.
    if (!checkClashes(*plan, settings.allowSharedLinks, &error) ||
        (!settings.allowSharedAddresses && !checkSharedAddresses(*plan, &error))) {
        printMessage(invocation.planPath + QStringLiteral(": ") + error);
        return ExitStatus::Usage;
    }
    ReportSetup setup;
    QList<bool> toRun, skipped;
    if (!prepareRows(settings, invocation.planPath, *plan, &setup, &toRun, &skipped))
        return ExitStatus::Usage;
    if (settings.check)
        return printCheck(invocation.planPath, *plan, toRun, settings.json);
    ReportFile &file = setup.file;

    QElapsedTimer clock;
    clock.start();
    Provisioner provisioner(*plan, toRun, settings);
    ProgressLine progress(errorStreamIsTerminal());
    const auto showProgress = [&] {
        progress.show(provisioner.settledCount(), provisioner.failedCount(),
                      provisioner.runningCount(), provisioner.toRunCount());
    };
    // On a terminal the report's lines and the progress line share the screen: the progress
    // line goes before a report line comes and is drawn again after it.
    ReportStream report(
        *plan, settings.json,
        [&](const QString &text) {
            progress.clear();
            printOut(text);
        },
        file.isOpen() ? &file : nullptr);
    report.begin(invocation.planPath);
    for (qsizetype i = 0; i < plan->boards.size(); ++i) {
        if (skipped[i])
            report.skipped(int(i));
        else if (!toRun[i])
            report.passed(int(i));
    }

    QEventLoop loop;
    bool finished = false;
    std::optional<StopRequest> stop;
    StopSignals stopSignals([&](const StopRequest &request) {
        stop = request;
        printMessage(filled(u"%1: starting no new board, ending the ones at work", {request.name}));
        provisioner.stop();
    });
    // On Windows the report's lines are made here rather than on the worker threads: what making
    // one leaves in a worker's thread-specific data is cleaned up in that thread's DLL exit by
    // winpthreads, which leaves its key lock held under Wine, and libstdc++'s exit then waited
    // for that lock for good: every board done, the summary written, and the program never
    // ended.
#ifndef Q_OS_WIN
    if (report.writesJson())
        provisioner.jsonLineOf = &ReportStream::boardLine;
#endif
    provisioner.onProgress = showProgress;
    std::vector<bool> settled(std::size_t(plan->boards.size()), false);
    // The MACs read for the record, by board, in the order the boards settled.
    QHash<QString, QStringList> macBoards;
    QStringList macs;
    provisioner.onSettled = [&](int index, const BoardReport &board) {
        settled[std::size_t(index)] = true;
        for (const StepRecord &record : board.last.outcome.records) {
            if (record.step != QStringLiteral("record mc") || record.value.isEmpty())
                continue;
            const QString mac = record.value.toUpper();
            if (!macBoards.contains(mac))
                macs << mac;
            macBoards[mac] << board.plan->name();
        }
        report.settled(index, board);
    };
    provisioner.onFinished = [&] {
        finished = true;
        loop.quit();
    };
    provisioner.start();
    if (!finished)
        loop.exec();
    progress.clear();
    for (qsizetype i = 0; i < plan->boards.size(); ++i) {
        if (toRun[i] && !settled[std::size_t(i)])
            report.notStarted(int(i));
    }

    RunSummary summary;
    summary.total = provisioner.toRunCount() + int(skipped.count(true));
    summary.skipped = int(skipped.count(true));
    summary.failed = provisioner.failedCount();
    summary.interrupted = provisioner.interruptedCount();
    summary.done = provisioner.settledCount() - summary.failed - summary.interrupted;
    summary.notStarted = provisioner.toRunCount() - provisioner.settledCount();
    summary.leftOut = int(plan->boards.size()) - summary.total;
    summary.elapsedMs = clock.elapsed();
    for (const QString &mac : macs) {
        const QStringList &boards = macBoards[mac];
        if (boards.size() < 2)
            continue;
        summary.sharedMacs.append({mac, boards});
        printMessage(filled(u"the MAC %1 was read from %2 boards: %3",
                            {escapedText(mac), QString::number(boards.size()),
                             escapedText(boards.join(QStringLiteral(", ")))}));
    }
    if (stop) {
        summary.signal = stop->name;
        summary.exitStatus = stop->exitStatus;
    } else if (file.failed() || outputLost()) {
        // The status the process will end with: what was written so far is already lost.
        summary.exitStatus = ExitStatus::ReportLost;
    } else {
        summary.exitStatus = summary.failed == 0 ? ExitStatus::Done : ExitStatus::Failed;
    }
    report.finish(summary);
    if (file.failed()) {
        printMessage(file.error());
        if (!stop)
            return ExitStatus::ReportLost;
    }
    return summary.exitStatus;
}

} // namespace BoardCtl
