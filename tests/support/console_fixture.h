// The console window on its own, with the real default error handler and a box recorder, and
// a record of every status text it shows.
#pragma once

#include "app/application.h"
#include "console/console_window.h"
#include "tests/support/console_controls.h"
#include "tests/support/recording_presenter.h"

#include <QSignalSpy>

struct ConsoleFixture
{
    explicit ConsoleFixture(std::shared_ptr<HostResolver> resolver = HostResolver::system())
        : form(app.guard(), app.presenter(), std::move(resolver))
    {
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
    }

    QStringList statusTexts() const
    {
        QStringList texts;
        for (const QList<QVariant> &call : statuses)
            texts << call.first().toString();
        return texts;
    }

    QPushButton *button(int number) const { return ConsoleControls::button(form, number); }
    QLineEdit *field(const QString &name) const { return ConsoleControls::field(form, name); }
    RadioGroup *group(int number) const { return ConsoleControls::group(form, number); }
    TrafficLog *log() const { return ConsoleControls::log(form); }
    QString logText() const { return ConsoleControls::logText(form); }
    ClientSocket *link() const { return link_; }
    QTimer *dotsTimer() const { return ConsoleControls::dotsTimer(form); }
    bool isConnected() const { return link_->isConnected(); }

    // Opens the connection to a board on 127.0.0.1 and waits until it is up.
    bool connectTo(quint16 port)
    {
        ConsoleControls::open(form, QStringLiteral("127.0.0.1"), QString::number(port));
        return QTest::qWaitFor([this] { return isConnected(); }, 5000);
    }

    RecordingPresenter presenter;
    Application app{&presenter};
    ConsoleWindow form;
    QSignalSpy statuses{ConsoleControls::statusBar(form), &QStatusBar::messageChanged};

private:
    // Looked up once: waits ask it every turn of the event loop.
    ClientSocket *const link_ = ConsoleControls::link(form);
};
