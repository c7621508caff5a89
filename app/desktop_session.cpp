#include "app/desktop_session.h"

#include <QByteArray>
#include <QList>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace DesktopSession {

Environment current(int argc, char **argv)
{
    Environment environment;
    environment.platform = qEnvironmentVariable("QT_QPA_PLATFORM");
    // The argument wins over the variable, as the toolkit has it.
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0)
            environment.platform = QString::fromLocal8Bit(argv[i + 1]);
    }
    environment.display = qEnvironmentVariable("DISPLAY");
    environment.waylandDisplay = qEnvironmentVariable("WAYLAND_DISPLAY");
    return environment;
}

QString missing(const Environment &environment)
{
    const QString head = QStringLiteral("VelmoraBoardTool needs a graphical desktop session: ");
    // A platform's options follow a colon ("xcb:...").
    const QString platform = environment.platform.section(u':', 0, 0).trimmed();
    if (platform.isEmpty()) {
        if (environment.display.isEmpty() && environment.waylandDisplay.isEmpty())
            return head + QStringLiteral("neither DISPLAY (X11) nor WAYLAND_DISPLAY (Wayland) "
                                         "is set.");
        return {};
    }
    if (platform == u"xcb" && environment.display.isEmpty())
        return head + QStringLiteral("DISPLAY is not set (the platform asked for is xcb, X11).");
    return {};
}

QString missingHere(int argc, char **argv)
{
#ifdef Q_OS_WIN
    Q_UNUSED(argc);
    Q_UNUSED(argv);
    return {};
#else
    return missing(current(argc, argv));
#endif
}

namespace {

struct HeldMessage
{
    QtMsgType type;
    QByteArray category;
    QString text;
};

QtMessageHandler previousHandler = nullptr;
// What the toolkit said while starting, held back: if it gives up, only the program's one line
// is printed; if it starts, each goes on as it would have.
QList<HeldMessage> held;

void pass(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (previousHandler)
        previousHandler(type, context, message);
    else
        std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
}

void watchStart(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type != QtFatalMsg) {
        held.append({type, QByteArray(context.category ? context.category : ""), message});
        return;
    }
    // What the platform said last before it gave up: "could not connect to display :9".
    QString said = message.section(u'\n', 0, 0);
    for (const HeldMessage &m : held) {
        if (m.type == QtWarningMsg || m.type == QtCriticalMsg) {
            said = m.text.section(u'\n', 0, 0);
            break;
        }
    }
    const QString line =
        QStringLiteral("VelmoraBoardTool needs a graphical desktop session: %1 "
                       "(DISPLAY=%2, WAYLAND_DISPLAY=%3).")
            .arg(said, qEnvironmentVariable("DISPLAY"), qEnvironmentVariable("WAYLAND_DISPLAY"));
    std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
    std::fflush(stderr);
    std::_Exit(1);
}

} // namespace

StartWatch::StartWatch()
{
    previousHandler = qInstallMessageHandler(watchStart);
}

StartWatch::~StartWatch()
{
    qInstallMessageHandler(previousHandler);
    for (const HeldMessage &m : std::exchange(held, {})) {
        const QMessageLogContext context(nullptr, 0, nullptr, m.category.constData());
        pass(m.type, context, m.text);
    }
}

} // namespace DesktopSession
