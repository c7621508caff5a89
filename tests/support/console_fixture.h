// The console window on its own, with the real default error handler and a box recorder, and
// a record of every status text it shows.
#pragma once

#include "console_window.h"
#include "application.h"
#include "recording_presenter.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>

struct ConsoleFixture
{
    ConsoleFixture()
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

    // Opens the connection to a board on 127.0.0.1 and waits until it is up.
    bool connectTo(quint16 port)
    {
        form.MaskEdit1->setText(u"127.0.0.1"_qs);
        form.MaskEdit2->setText(QString::number(port));
        QTest::mouseClick(form.Button1, Qt::LeftButton);
        return QTest::qWaitFor([this] { return form.ClientSocket1->isConnected(); }, 5000);
    }

    RecordingPresenter presenter;
    Application app{&presenter};
    ConsoleWindow form{app.guard(), app.presenter()};
    QSignalSpy statuses{form.StatusBar1, &QStatusBar::messageChanged};
};
