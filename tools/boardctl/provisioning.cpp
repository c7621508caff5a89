#include "tools/boardctl/provisioning.h"

#include "tools/boardctl/console_output.h"
#include "tools/boardctl/progress_line.h"
#include "tools/boardctl/provisioner.h"
#include "tools/boardctl/report_stream.h"

#include <QEventLoop>

namespace BoardCtl {

int runProvisioning(const ProvisionInvocation &invocation, const RunSettings &settings)
{
    QString error;
    const auto plan = readPlan(invocation.planPath, &error);
    if (!plan) {
        printMessage(error);
        return 2;
    }
    Provisioner provisioner(*plan, settings);
    ProgressLine progress(errorStreamIsTerminal());
    const auto showProgress = [&] {
        progress.show(provisioner.settledCount(), provisioner.failedCount(),
                      provisioner.runningCount(), int(plan->boards.size()));
    };
    // On a terminal the report's lines and the progress line share the screen: the progress
    // line goes before a report line comes and is drawn again after it.
    ReportStream report(*plan, settings.json, [&](const QString &text) {
        progress.clear();
        printOut(text);
    });
    QEventLoop loop;
    bool finished = false;
    provisioner.OnProgress = showProgress;
    provisioner.OnSettled = [&](int index, const BoardReport &board) {
        report.settled(index, board);
    };
    provisioner.OnFinished = [&] {
        finished = true;
        loop.quit();
    };
    provisioner.start();
    if (!finished)
        loop.exec();
    progress.clear();
    report.finish(provisioner.failedCount());
    return provisioner.failedCount() == 0 ? 0 : 1;
}

} // namespace BoardCtl
