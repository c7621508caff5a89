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
#include <QHash>
#include <QJsonDocument>

#include <optional>
#include <utility>
#include <vector>

namespace BoardCtl {

namespace {

// Which rows a run takes: those --only names (all when it names none), less those the report
// resumed from shows done from the row as it is now (marked in *skipped). Null, with the error,
// when --only names a board the plan lacks, a typing error; a board done from a row that has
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

} // namespace

// --check: each board to run, what it would be sent, then a closing line (or object) with the
// totals and what the reading passed over.
ExitStatus printCheck(const QString &planPath, const Plan &plan, const QList<bool> &toRun,
                      bool json)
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
                 ReportSetup *setup, QList<bool> *toRun, QList<bool> *skipped, QString *error)
{
    if (!setUpReport(settings, planPath, plan, setup, error))
        return false;
    const auto rows = rowsToRun(plan, settings, setup->done, skipped, error);
    if (!rows) {
        setup->file.handle().abandon(settings.reportPath);
        return false;
    }
    *toRun = *rows;
    return true;
}

namespace {

// What the check leaves for the run: the plan, its report made ready, and the rows to run and
// those the report resumed from shows done.
struct CheckedRun
{
    Plan plan;
    ReportSetup setup;
    QList<bool> toRun;
    QList<bool> skipped;
};

// What the rows say of one another is named like every other mistake of the plan.
bool checkPlan(const QString &planPath, Plan &plan, const RunSettings &settings, QString *error)
{
    for (const BoardPlan &board : plan.boards) {
        if (board.macFromBlock()) {
            *error = planPath + QStringLiteral(": ") + board.where() +
                     QStringLiteral(": mc=next takes a MAC from a station's --mac-block");
            return false;
        }
    }
    if (!checkClashes(plan, settings.allowSharedLinks, error) ||
        (!settings.allowSharedAddresses && !checkSharedAddresses(plan, error))) {
        *error = planPath + QStringLiteral(": ") + *error;
        return false;
    }
    return true;
}

// Everything before a byte is sent: the job limit, the plan read and checked, the report made
// ready and the rows it takes. False refuses the run (exit 2) with the error.
bool checkRun(const ProvisionInvocation &invocation, const RunSettings &settings, CheckedRun *run,
              QString *error)
{
    if (!checkJobLimit(settings.jobs, error))
        return false;
    auto plan = readPlan(invocation.planPath, error);
    if (!plan)
        return false;
    run->plan = std::move(*plan);
    return checkPlan(invocation.planPath, run->plan, settings, error) &&
           prepareRows(settings, invocation.planPath, run->plan, &run->setup, &run->toRun,
                       &run->skipped, error);
}

// The checked plan run with its report and progress line, then its summary and status.
class ProvisioningRun
{
public:
    ProvisioningRun(const QString &planPath, const RunSettings &settings, CheckedRun &checked)
        : planPath_(planPath), checked_(checked), clock_(startedClock()),
          provisioner_(checked.plan, checked.toRun, settings), progress_(errorStreamIsTerminal()),
          // On a terminal the report's lines and the progress line share the screen: the
          // progress line goes before a report line comes and is drawn again after it.
          report_(
              checked.plan, settings.json,
              [this](const QString &text) {
                  progress_.clear();
                  printOut(text);
              },
              checked.setup.file.isOpen() ? &checked.setup.file : nullptr),
          settled_(std::size_t(checked.plan.boards.size()), false)
    {
    }

    void run()
    {
        begin();
        watchStops();
        provisioner_.start();
        if (!finished_)
            loop_.exec();
        progress_.clear();
        for (qsizetype i = 0; i < checked_.plan.boards.size(); ++i) {
            if (checked_.toRun[i] && !settled_[std::size_t(i)])
                report_.notStarted(int(i));
        }
    }

    ExitStatus summarise()
    {
        RunSummary summary = counted();
        summary.sharedMacs = sharedMacs();
        summary.exitStatus = exitStatusOf(summary);
        report_.finish(summary);
        ReportFile &file = checked_.setup.file;
        if (file.failed()) {
            printMessage(file.error());
            if (!stop_)
                return ExitStatus::ReportLost;
        }
        return summary.exitStatus;
    }

private:
    static QElapsedTimer startedClock()
    {
        QElapsedTimer clock;
        clock.start();
        return clock;
    }

    // The report's opening, the rows this run leaves as they are, and the provisioner's events.
    void begin()
    {
        report_.begin(planPath_);
        for (qsizetype i = 0; i < checked_.plan.boards.size(); ++i) {
            if (checked_.skipped[i])
                report_.skipped(int(i));
            else if (!checked_.toRun[i])
                report_.passed(int(i));
        }
        // On Windows the report's lines are made here rather than on the worker threads: what
        // making one leaves in a worker's thread-specific data is cleaned up in that thread's
        // DLL exit by winpthreads, which leaves its key lock held under Wine, and libstdc++'s
        // exit then waited for that lock for good: every board done, the summary written, and
        // the program never ended.
#ifndef Q_OS_WIN
        if (report_.writesJson())
            provisioner_.jsonLineOf = &ReportStream::boardLine;
#endif
        provisioner_.onProgress = [this] {
            progress_.show(provisioner_.settledCount(), provisioner_.failedCount(),
                           provisioner_.runningCount(), provisioner_.toRunCount());
        };
        provisioner_.onSettled = [this](int index, const BoardReport &board) {
            settled_[std::size_t(index)] = true;
            collectMacs(board);
            report_.settled(index, board);
        };
        provisioner_.onFinished = [this] {
            finished_ = true;
            loop_.quit();
        };
    }

    // From here to the end a stop is the run's; a second one ends the program at once.
    void watchStops()
    {
        stopSignals_.emplace([this](const StopRequest &request) {
            stop_ = request;
            printMessage(
                filled(u"%1: starting no new board, ending the ones at work", {request.name}));
            provisioner_.stop();
        });
    }

    void collectMacs(const BoardReport &board)
    {
        for (const StepRecord &record : board.last.outcome.records) {
            if (record.step != QStringLiteral("record mc") || record.value.isEmpty())
                continue;
            const QString mac = record.value.toUpper();
            if (!macBoards_.contains(mac))
                macs_ << mac;
            macBoards_[mac] << board.plan->name();
        }
    }

    RunSummary counted() const
    {
        const int skipped = int(checked_.skipped.count(true));
        RunSummary summary;
        summary.total = provisioner_.toRunCount() + skipped;
        summary.skipped = skipped;
        summary.failed = provisioner_.failedCount();
        summary.interrupted = provisioner_.interruptedCount();
        summary.done = provisioner_.settledCount() - summary.failed - summary.interrupted;
        summary.notStarted = provisioner_.toRunCount() - provisioner_.settledCount();
        summary.leftOut = int(checked_.plan.boards.size()) - summary.total;
        summary.elapsedMs = clock_.elapsed();
        if (stop_)
            summary.signal = stop_->name;
        return summary;
    }

    // Each MAC read from more than one board, named on standard error as well.
    QList<std::pair<QString, QStringList>> sharedMacs() const
    {
        QList<std::pair<QString, QStringList>> shared;
        for (const QString &mac : macs_) {
            const QStringList &boards = macBoards_[mac];
            if (boards.size() < 2)
                continue;
            shared.append({mac, boards});
            printMessage(filled(u"the MAC %1 was read from %2 boards: %3",
                                {escapedText(mac), QString::number(boards.size()),
                                 escapedText(boards.join(QStringLiteral(", ")))}));
        }
        return shared;
    }

    ExitStatus exitStatusOf(const RunSummary &summary) const
    {
        if (stop_)
            return stop_->exitStatus;
        // The status the process will end with: what was written so far is already lost.
        if (checked_.setup.file.failed() || outputLost())
            return ExitStatus::ReportLost;
        return summary.failed == 0 ? ExitStatus::Done : ExitStatus::Failed;
    }

    const QString &planPath_;
    CheckedRun &checked_;
    QElapsedTimer clock_;
    Provisioner provisioner_;
    ProgressLine progress_;
    ReportStream report_;
    QEventLoop loop_;
    std::optional<StopRequest> stop_;
    std::optional<StopSignals> stopSignals_;
    bool finished_ = false;
    std::vector<bool> settled_;
    // The MACs read for the record, in the order the boards settled, and the boards of each.
    QStringList macs_;
    QHash<QString, QStringList> macBoards_;
};

} // namespace

ExitStatus runProvisioning(const ProvisionInvocation &invocation, const RunSettings &settings)
{
    CheckedRun checked;
    QString error;
    if (!checkRun(invocation, settings, &checked, &error)) {
        printMessage(error);
        return ExitStatus::Usage;
    }
    if (settings.check)
        return printCheck(invocation.planPath, checked.plan, checked.toRun, settings.json);
    ProvisioningRun run(invocation.planPath, settings, checked);
    run.run();
    return run.summarise();
}

} // namespace BoardCtl
