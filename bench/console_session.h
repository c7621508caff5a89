// What the console benchmarks share: the console window of a whole application, shown on the X
// server of $DISPLAY and connected to a board on 127.0.0.1, its controls found by the names the
// board's documentation gives them, and an event loop served as the program's own.
#pragma once

#include "app/application.h"
#include "console/console_window.h"
#include "log/traffic_log.h"
#include "tcp/client_socket.h"
#include "widgets/message_presenter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QTest>
#include <QTextBlock>
#include <QTimer>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace Bench {

// Failure reports are counted, not shown: a flood cut at any byte gives blocks that fail to parse.
class CountingPresenter : public MessagePresenter
{
public:
    void showError(const QString &, const QString &) override { ++shown; }
    int shown = 0;
};

[[noreturn]] inline void fail(const char *what)
{
    std::fprintf(stderr, "bench: %s\n", what);
    std::exit(1);
}

// Runs the event loop as the program's own loop would (sleeping until something happens) until
// the condition holds; gives up (and the run) after limitMs.
template <typename Condition> void serveUntil(Condition done, qint64 limitMs = 120000)
{
    QElapsedTimer clock;
    clock.start();
    QTimer wake; // so that the time limit is looked at even when nothing else happens
    wake.start(100);
    while (!done()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (clock.elapsed() > limitMs)
            fail("timed out");
    }
}

inline long residentKb()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// A control of a window by its object name.
template <typename Control> Control *control(const QWidget *form, const char16_t *name)
{
    auto *found = form->findChild<Control *>(QString::fromUtf16(name));
    if (!found)
        fail("a control of the window is missing");
    return found;
}

// The console, connected to a board on 127.0.0.1.
struct Console
{
    CountingPresenter presenter;
    Application application{&presenter};
    ConsoleWindow *form = nullptr;

    explicit Console(quint16 port)
    {
        application.createWindows();
        form = application.consoleWindow();
        form->show();
        if (!QTest::qWaitForWindowExposed(form))
            fail("the console window was never shown");
        control<QLineEdit>(form, u"MaskEdit1")->setText(QStringLiteral("127.0.0.1"));
        control<QLineEdit>(form, u"MaskEdit2")->setText(QString::number(port));
        control<QPushButton>(form, u"Button1")->click();
        ClientSocket *link = control<ClientSocket>(form, u"ClientSocket1");
        serveUntil([link] { return link->isConnected(); });
    }

    TrafficLog *log() const { return control<TrafficLog>(form, u"Memo1"); }

    // True once the log's last complete line is the one given.
    bool logEndsWith(const QString &lastLine) const
    {
        const QTextBlock last = log()->document()->lastBlock();
        return last.text().isEmpty() && last.previous().text().endsWith(lastLine);
    }
};

} // namespace Bench
