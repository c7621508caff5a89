#include "provisioning.h"

#include "console_output.h"
#include "progress_line.h"
#include "provision_report.h"
#include "provisioner.h"

#include <QEventLoop>
#include <QJsonDocument>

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
    QEventLoop loop;
    bool finished = false;
    provisioner.OnProgress = [&] {
        progress.show(provisioner.settledCount(), provisioner.failedCount(),
                      provisioner.runningCount(), int(plan->boards.size()));
    };
    provisioner.OnFinished = [&] {
        finished = true;
        loop.quit();
    };
    provisioner.start();
    if (!finished)
        loop.exec();
    progress.clear();

    if (settings.json)
        printOut(QString::fromUtf8(
            QJsonDocument(reportJson(provisioner.reports())).toJson(QJsonDocument::Indented)));
    else
        printOut(reportText(provisioner.reports()));
    return provisioner.failedCount() == 0 ? 0 : 1;
}

} // namespace BoardCtl
