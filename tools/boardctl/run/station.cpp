/*
 * Provisions a plan's rows one board at a time on a single fixture, prompting an operator to put
 * each board in and take it out. runStation does the checks that can refuse the run, then hands
 * the plan to Station, which for a row waits for a board, turns away one whose MAC is known as
 * done, and runs a Provisioner for that row alone. The waiting shares one event loop, loop_:
 * callbacks note what happened in a flag and quit the loop, and a wait that needs one particular
 * event tests its own flag and goes back in. The report file doubles as the record that a later
 * run resumes from.
 */
#include "tools/boardctl/run/station.h"

#include "tools/boardctl/cli/console_lines.h"
#include "tools/boardctl/cli/console_output.h"
#include "tools/boardctl/cli/exit_status.h"
#include "tools/boardctl/cli/outcome_banner.h"
#include "tools/boardctl/cli/plain_text.h"
#include "tools/boardctl/cli/stop_signals.h"
#include "tools/boardctl/plan/mac_block.h"
#include "tools/boardctl/plan/plan_lint.h"
#include "tools/boardctl/report/report_setup.h"
#include "tools/boardctl/report/report_stream.h"
#include "tools/boardctl/run/board_presence.h"
#include "tools/boardctl/run/provisioner.h"
#include "tools/boardctl/run/provisioning.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <optional>

namespace BoardCtl {

namespace {

// Between two looks at the fixture while waiting for a board to come or go.
constexpr int LookGapMs = 300;

// The fixture's links given to every row: a row's own links must be the fixture's, and every
// row needs a name of its own, as the links no longer tell the rows apart. The MAC each board
// holds is recorded, as it is what tells a board put back in from a new one.
bool fitToFixture(Plan &plan, const StationInvocation &station, QString *error)
{
    for (BoardPlan &board : plan.boards) {
        // A copy is edited, so nothing reaches the plan until the board is rebuilt from it at the
        // end of the pass; on an error the rows before this one are already rewritten, and the
        // caller gives the plan up.
        BoardRow row = board.row();
        const QString where = station.planPath + QStringLiteral(": ") + row.where();
        // giveMac dereferences the block without testing it, and this refusal is what guarantees
        // there is one for a row that needs it.
        if (row.macFromBlock && station.macBlock.isEmpty()) {
            *error = where + QStringLiteral(": mc=next needs --mac-block");
            return false;
        }
        if (!row.nameGiven) {
            *error = where + QStringLiteral(": a station's rows need a board name");
            return false;
        }
        // A row that names no port takes the fixture's, but one that names another is refused
        // rather than overwritten: with the fixture on COM5, a row with COM7 stops the run here.
        if (row.comNumber && *row.comNumber != station.comNumber) {
            *error = where +
                     filled(u": the row's serial COM%1 is not the fixture's COM%2",
                            {QString::number(*row.comNumber), QString::number(station.comNumber)});
            return false;
        }
        // A row with a tcp link is also refused when the fixture has none, as the assignment below
        // would otherwise silently drop it.
        if (row.tcp && (!station.tcp || row.tcp->text() != station.tcp->text())) {
            *error = where + filled(u": the row's tcp %1 is not the fixture's %2",
                                    {row.tcp->text(),
                                     station.tcp ? station.tcp->text() : QStringLiteral("(none)")});
            return false;
        }
        row.comNumber = station.comNumber;
        row.tcp = station.tcp;
        // makeBoard reads the "record mc" step of the outcome to learn which MAC was done; a row
        // that already records MC keeps its order and gets no second entry.
        if (!row.recordCodes.contains(QStringLiteral("MC")))
            row.recordCodes.prepend(QStringLiteral("MC"));
        board = BoardPlan(row);
    }
    return true;
}

// Holds references to the invocation, the plan and the report setup, so all three must outlive it.
// The plan is changed while it runs, as giveMac writes MACs into its rows.
class Station
{
public:
    // The report's text output is discarded here because provision prints each board's line
    // itself; only the report file, when one is open, gets the report.
    Station(const StationInvocation &invocation, const RunSettings &settings, Plan &plan,
            ReportSetup &setup, const QList<bool> &toRun, const QList<bool> &skipped,
            std::optional<MacBlock> block)
        : invocation_(invocation), settings_(settings), plan_(plan), setup_(setup), toRun_(toRun),
          skipped_(skipped),
          report_(
              plan, false, [](const QString &) {}, setup.file.isOpen() ? &setup.file : nullptr),
          presence_(invocation.comNumber, invocation.tcp, settings.timeoutMs),
          style_(bannerStyle(outputStreamIsTerminal() && errorStreamTakesEscapes(),
                             qEnvironmentVariableIsSet("NO_COLOR")))
    {
        block_ = block;
        // The setup maps a board name to its MAC and the ledger is looked up by MAC, so key and
        // value change places.
        for (auto it = setup.doneMacs.cbegin(); it != setup.doneMacs.cend(); ++it)
            ledger_.insert(it.value(), it.key());
        // MACs seen in the report resumed from count as used, so a restarted station does not give
        // one of them out again.
        for (const QString &mac : setup.seenMacs)
            useMac(mac);
        // False means that standard input has ended. It also counts as an Enter, and inputEnded_
        // then makes stopped() true, so a wait cannot hang for a line that will not come.
        lines_.onLine = [this](bool line) {
            if (!line)
                inputEnded_ = true;
            enter_ = true;
            loop_.quit();
        };
    }

    ExitStatus run()
    {
        clock_.start();
        // The handler does not leave the run itself: it sets stop_, asks a provisioner at work to
        // end, and wakes whichever wait is in loop_, which then sees stopped(). During provision
        // the wait goes on until the provisioner reports that it has finished.
        StopSignals stopSignals([this](const StopRequest &request) {
            stop_ = request;
            printMessage(filled(u"%1: stopping after this board", {request.name}));
            if (provisioner_)
                provisioner_->stop();
            loop_.quit();
        });
        report_.begin(invocation_.planPath);
        const int rows = int(plan_.boards.size());
        for (int i = 0; i < rows; ++i) {
            if (skipped_[i])
                report_.skipped(i);
        }
        if (invocation_.confirm)
            lines_.start();
        for (int i = 0; i < rows && !stopped(); ++i) {
            if (toRun_[i])
                makeBoard(i);
        }
        return finish();
    }

private:
    // Of the three reasons only a signal cuts short the board at work; ended input lets it finish,
    // and a used-up block is found before a board is asked for.
    bool stopped() const { return stop_.has_value() || inputEnded_ || blockUsedUp_; }

    void useMac(const QString &text)
    {
        // Text that does not parse as a MAC is ignored, and a MAC seen twice is held once.
        if (const auto mac = macValue(text))
            usedMacs_.insert(*mac);
    }

    // The row's own copy with the next MAC of the block to set, or false when none is left.
    bool giveMac(int index)
    {
        const auto mac = nextFreeMac(*block_, usedMacs_);
        if (!mac) {
            const QString count = block_->size() == 1
                                      ? QStringLiteral("its 1 MAC")
                                      : QStringLiteral("all %1 MACs").arg(block_->size());
            printMessage(filled(u"the MAC block %1 is used up (%2 given): stopping before %3",
                                {escapedText(invocation_.macBlock), count,
                                 escapedText(plan_.boards[index].name())}));
            blockUsedUp_ = true;
            return false;
        }
        // Marked as used when given, not when set, so the same MAC is not offered again even if
        // the board it was meant for fails.
        usedMacs_.insert(*mac);
        BoardRow row = plan_.boards[index].row();
        // Any MC setting already there goes first, such as the one given for an earlier board of
        // this row, so the row ends up with exactly one.
        row.settings.erase(std::remove_if(row.settings.begin(), row.settings.end(),
                                          [](const SettingValue &setting) {
                                              return setting.code == QStringLiteral("MC");
                                          }),
                           row.settings.end());
        row.settings << SettingValue{QStringLiteral("MC"), macText(*mac)};
        plan_.boards[index] = BoardPlan(row);
        return true;
    }

    // Until the row is done or the run stopped: a board put in, provisioned, taken out.
    void makeBoard(int index)
    {
        // Copied before the loop, since giveMac replaces the board in the plan.
        const QString name = plan_.boards[index].name();
        bool again = false;
        bool macGiven = false; // to the row, not yet set on a board
        while (!stopped()) {
            // Before the board goes in: a block used up stops the run here, not half-way.
            if (plan_.boards[index].macFromBlock() && !macGiven) {
                if (!giveMac(index))
                    return;
                macGiven = true;
            }
            const BoardPlan &board = plan_.boards[index];
            printOut(
                filled(u"insert %1 (row %2 of %3)%4%5\n",
                       {escapedText(name), QString::number(index + 1),
                        QString::number(plan_.boards.size()),
                        again ? QStringLiteral(", another board") : QString(),
                        invocation_.confirm ? QStringLiteral(", then press Enter") : QString()}));
            // Empty only when the run is stopped; the row then keeps the outcome of its last
            // attempt, or has none and is reported as not started.
            const std::optional<Presence> in = waitForBoard();
            if (!in)
                return;
            // The lookup is by exact text, and the keys added below are in upper case.
            const auto done = ledger_.constFind(in->mac);
            if (done != ledger_.constEnd()) {
                printOut(outcomeBanner(board.name(), false,
                                       filled(u"this board (MAC %1) is done already, as %2: take "
                                              u"it out and put in a new one",
                                              {in->mac, escapedText(*done)}),
                                       style_));
                // Nothing was set on this board, so macGiven stays true and the MAC already in the
                // row goes to the next one instead of using up another.
                waitForRemoval();
                continue;
            }
            const std::optional<BoardReport> result = provision(index);
            // Cleared whether the board passed or failed: the MAC may have been written to it, so
            // another board for this row must take a fresh one.
            macGiven = false;
            if (!result)
                return;
            const bool pass = result->last.outcome.ok;
            QString reason;
            if (!pass)
                reason = result->last.outcome.failedStep + QStringLiteral(": ") +
                         result->last.outcome.error;
            printOut(outcomeBanner(board.name(), pass, reason, style_));
            // Overwrites the outcome of an earlier board of this row: a row that failed once and
            // then passed counts as done, not as both.
            outcome_[index] = result->last.outcome.ok            ? Outcome::Done
                              : result->last.outcome.interrupted ? Outcome::Interrupted
                                                                 : Outcome::Failed;
            for (const StepRecord &record : result->last.outcome.records) {
                if (record.step != QStringLiteral("record mc") || record.value.isEmpty())
                    continue;
                // A failed board's MAC is used too, so the block will not give it to another
                // board, but it stays out of the ledger, so that board may be put in and tried
                // again.
                useMac(record.value);
                if (pass)
                    ledger_.insert(record.value.toUpper(), board.name());
            }
            if (stopped())
                return;
            if (!pass)
                printOut(filled(u"take %1 out; the row is done with another board\n",
                                {escapedText(board.name())}));
            // The rows share the fixture's links, so a board left in would be found at once by the
            // next look: a failed one would be provisioned again, and a passed one turned away as
            // done already.
            waitForRemoval();
            if (pass)
                return;
            again = true;
        }
    }

    // The board's MAC once one answers on the fixture, or nothing when the run stopped.
    std::optional<Presence> waitForBoard()
    {
        // With confirmation, each Enter buys one look at the fixture; without it, looks repeat
        // with a pause of LookGapMs between them.
        while (!stopped()) {
            if (invocation_.confirm) {
                if (!waitForEnter())
                    return std::nullopt;
                const Presence seen = lookOnce();
                if (seen.present)
                    return seen;
                // A stop that arrives during the look must not be followed by a request to put a
                // board in.
                if (stopped())
                    return std::nullopt;
                printOut(filled(u"no board answers on COM%1: put it in and press Enter\n",
                                {QString::number(invocation_.comNumber)}));
                continue;
            }
            const Presence seen = lookOnce();
            if (seen.present)
                return seen;
            pause();
        }
        return std::nullopt;
    }

    // With confirmation the operator's Enter is taken as the removal and the fixture is not looked
    // at; otherwise it looks until no board answers. Either wait also ends on a stop, so returning
    // does not prove that the fixture is empty.
    void waitForRemoval()
    {
        if (invocation_.confirm) {
            printOut(QStringLiteral("take the board out and press Enter\n"));
            waitForEnter();
            return;
        }
        while (!stopped()) {
            if (!lookOnce().present)
                return;
            pause();
        }
    }

    Presence lookOnce()
    {
        Presence seen;
        bool answered = false;
        presence_.look([&](const Presence &presence) {
            seen = presence;
            answered = true;
            loop_.quit();
        });
        // Does not give up on a stop: the callback writes to this function's locals, so returning
        // before it has run would leave it with dangling references. If look answers before
        // returning, the loop is not entered at all.
        while (!answered)
            loop_.exec();
        return seen;
    }

    bool waitForEnter()
    {
        // Cleared first, so an Enter pressed earlier, say while a board was being provisioned,
        // does not count as the answer to this prompt.
        enter_ = false;
        while (!enter_ && !stopped())
            loop_.exec();
        // Printed only when no signal came, as the stop handler has already given its own message.
        if (inputEnded_ && !stop_)
            printMessage(QStringLiteral("standard input ended: stopping"));
        return !stopped();
    }

    // May return early, since a stop or an input line quits the same loop. The timer then still
    // fires and can wake a later wait, which is harmless where that wait tests its own flag.
    void pause()
    {
        QTimer::singleShot(LookGapMs, &loop_, [this] { loop_.quit(); });
        loop_.exec();
    }

    // The provisioner's own run of this one row: its attempts, retries and record.
    std::optional<BoardReport> provision(int index)
    {
        // One flag for each row of the plan, with only this one set, so the index passed to
        // onSettled is still the row's place in the whole plan, as the report expects.
        QList<bool> only(plan_.boards.size(), false);
        only[index] = true;
        Provisioner provisioner(plan_, only, settings_);
        // Lets the stop handler reach the provisioner. It must be cleared before returning,
        // because the provisioner is a local of this function.
        provisioner_ = &provisioner;
        std::optional<BoardReport> result;
        bool finished = false;
        provisioner.onSettled = [&](int settled, const BoardReport &board) {
            report_.settled(settled, board);
            printOut(reportLine(board, 0));
            result = board;
        };
        provisioner.onFinished = [&] {
            finished = true;
            loop_.quit();
        };
        provisioner.start();
        // The flag covers a finish reported from within start(), when quitting a loop that is not
        // yet running would have no effect; it also sends the wait back in after an unrelated
        // wake-up.
        while (!finished)
            loop_.exec();
        provisioner_ = nullptr;
        return result;
    }

    ExitStatus finish()
    {
        RunSummary summary;
        const int rows = int(plan_.boards.size());
        summary.total = rows;
        summary.skipped = int(skipped_.count(true));
        // Each row falls into exactly one count. Of 5 rows with 1 skipped, 2 done, 1 failed and 1
        // never reached, the last is reported as not started and the status is Failed.
        for (int i = 0; i < rows; ++i) {
            if (skipped_[i])
                continue;
            const auto found = outcome_.find(i);
            if (found == outcome_.end()) {
                report_.notStarted(i);
                ++summary.notStarted;
            } else if (found->second == Outcome::Done) {
                ++summary.done;
            } else if (found->second == Outcome::Failed) {
                ++summary.failed;
            } else {
                ++summary.interrupted;
            }
        }
        summary.elapsedMs = clock_.elapsed();
        // A signal's status comes before a lost report, and a lost report before the boards'
        // results.
        if (stop_) {
            summary.signal = stop_->name;
            summary.exitStatus = stop_->exitStatus;
        } else if (setup_.file.failed() || outputLost()) {
            summary.exitStatus = ExitStatus::ReportLost;
        } else {
            summary.exitStatus = summary.failed + summary.interrupted + summary.notStarted == 0
                                     ? ExitStatus::Done
                                     : ExitStatus::Failed;
        }
        report_.finish(summary);
        printOut(summaryLine(summary));
        // Tested again because finish may itself have written to the file and failed; a signal's
        // status still stands.
        if (setup_.file.failed()) {
            printMessage(setup_.file.error());
            if (!stop_)
                return ExitStatus::ReportLost;
        }
        return summary.exitStatus;
    }

    enum class Outcome
    {
        Done,
        Failed,
        Interrupted
    };

    const StationInvocation &invocation_;
    RunSettings settings_;
    Plan &plan_;
    ReportSetup &setup_;
    QList<bool> toRun_;
    QList<bool> skipped_;
    ReportStream report_;
    BoardPresence presence_;
    BannerStyle style_;
    ConsoleLines lines_;
    QEventLoop loop_;
    QElapsedTimer clock_;
    // Set only while provision is running.
    Provisioner *provisioner_ = nullptr;
    std::optional<StopRequest> stop_;
    std::optional<MacBlock> block_;
    QSet<quint64> usedMacs_; // every MAC a board of the report was seen with or given
    bool blockUsedUp_ = false;
    bool enter_ = false;
    bool inputEnded_ = false;
    QHash<QString, QString> ledger_; // MAC: the board done with it
    std::map<int, Outcome> outcome_; // the last outcome of each row made in this run
};

} // namespace

// Refuses with the usage status, before any board is asked for, when the MAC block, the plan or
// the report setup is wrong. With check set it only prints what would be sent.
ExitStatus runStation(const StationInvocation &invocation, const RunSettings &given)
{
    std::optional<MacBlock> block;
    QString error;
    if (!invocation.macBlock.isEmpty()) {
        block = parseMacBlock(invocation.macBlock, &error);
        if (!block) {
            printMessage(error);
            return ExitStatus::Usage;
        }
    }
    RunSettings settings = given;
    // One board at a time on one fixture, and the report is where the station goes on from.
    settings.jobs = 1;
    // Resuming from the very report it writes is what lets a restarted station skip rows already
    // done, provided they have not changed since.
    settings.resumePath = settings.reportPath;
    auto plan = readPlan(invocation.planPath, &error, true);
    if (!plan) {
        printMessage(error);
        return ExitStatus::Usage;
    }
    // The order matters: the clash checks must see the rows with the fixture's links filled in.
    // Shared links are allowed, because every row now has the same ones.
    if (!fitToFixture(*plan, invocation, &error) || !checkClashes(*plan, true, &error) ||
        (!settings.allowSharedAddresses && !checkSharedAddresses(*plan, &error))) {
        // fitToFixture puts the plan's path in front of its errors itself, so the path is added
        // only where it is not there yet.
        printMessage(error.startsWith(invocation.planPath)
                         ? error
                         : invocation.planPath + QStringLiteral(": ") + error);
        return ExitStatus::Usage;
    }
    // A check neither resumes from a report nor names one to write, so rows done earlier are
    // previewed too.
    if (settings.check) {
        settings.resumePath.clear();
        settings.reportPath.clear();
    }
    ReportSetup setup;
    QList<bool> toRun, skipped;
    if (!prepareRows(settings, invocation.planPath, *plan, &setup, &toRun, &skipped, &error)) {
        printMessage(error);
        return ExitStatus::Usage;
    }
    if (settings.check)
        return printCheck(invocation.planPath, *plan, toRun, settings.json);
    Station station(invocation, settings, *plan, setup, toRun, skipped, block);
    return station.run();
}

} // namespace BoardCtl
