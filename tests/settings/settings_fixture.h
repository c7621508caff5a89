// A settings window on the offscreen desktop with a recorder for its boxes and failure reports,
// and a pseudo-terminal board attached as the port it opens.
#pragma once

#include "settings_window.h"
#include "event_guard.h"
#include "pty_board.h"
#include "recording_presenter.h"
#include "surface_panel.h"
#include "traffic_log.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <memory>

struct SettingsFixture
{
    QStringList failures;
    RecordingPresenter presenter;
    EventGuard guard{[this](const QString &message) { failures.append(message); }};
    std::unique_ptr<SettingsWindow> form = std::make_unique<SettingsWindow>(guard, presenter);

    bool show()
    {
        form->show();
        return QTest::qWaitForWindowExposed(form.get());
    }

    // Selects COMn in the port list and presses "Abrir".
    void openPort(int portNumber)
    {
        form->ComboBox1->setCurrentIndex(portNumber - 1);
        QTest::mouseClick(form->Button1, Qt::LeftButton);
    }

    QStringList logLines() const
    {
        const QString text = form->Memo1->toPlainText();
        return text.isEmpty() ? QStringList() : text.split(u'\n');
    }

    QStringList fieldTexts() const
    {
        QStringList texts;
        for (QLineEdit *field : {form->MaskEdit1, form->MaskEdit2, form->MaskEdit3, form->MaskEdit4,
                                 form->MaskEdit5, form->MaskEdit6})
            texts.append(field->text());
        return texts;
    }

    // The names of the window's push buttons, labels and fields that are enabled now.
    QStringList enabledControls() const
    {
        QStringList names;
        for (QWidget *w : form->findChildren<QWidget *>()) {
            static const QRegularExpression controlName(
                QStringLiteral("^(Button|Label|MaskEdit|Edit)\\d+$"));
            if (w->isEnabled() && controlName.match(w->objectName()).hasMatch())
                names.append(w->objectName());
        }
        names.sort();
        return names;
    }
};
