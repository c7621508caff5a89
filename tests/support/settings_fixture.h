// A settings window on the offscreen desktop with a recorder for its boxes and failure reports,
// and a pseudo-terminal board attached as the port it opens. Controls are found by the object
// names the board's documentation gives them, as a user's tool would find them.
#pragma once

#include "core/event_guard.h"
#include "log/traffic_log.h"
#include "protocol/network_settings_protocol.h"
#include "serial/serial_link.h"
#include "settings/settings_layout.h"
#include "settings/settings_window.h"
#include "tests/support/pty_board.h"
#include "tests/support/recording_presenter.h"

#include <QComboBox>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <memory>

// The window's control of that object name; a missing one ends the test run loudly.
template <typename Control = QWidget> Control *controlOf(const QObject &window, const char *name)
{
    auto *control = window.findChild<Control *>(QString::fromLatin1(name));
    if (!control)
        qFatal("the window has no %s of the expected kind", name);
    return control;
}

// Writes all the bytes to the board's far side as the terminal takes them, running the event loop
// while it is full; false when the terminal fails or the bytes do not get through in time.
// `whileWaiting` is called on every turn, so a test can watch the program meanwhile.
template <typename Watch>
bool feed(PtyBoard &board, QByteArrayView bytes, int timeoutMs, Watch whileWaiting)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!bytes.isEmpty()) {
        const qsizetype written = board.writeSome(bytes);
        if (written < 0 || deadline.hasExpired())
            return false;
        bytes = bytes.sliced(written);
        whileWaiting();
        if (written == 0)
            QTest::qWait(1);
    }
    return true;
}

inline bool feed(PtyBoard &board, QByteArrayView bytes, int timeoutMs)
{
    return feed(board, bytes, timeoutMs, [] {});
}

struct SettingsFixture
{
    QStringList failures;
    RecordingPresenter presenter;
    EventGuard guard{[this](const QString &message) { failures.append(message); }};
    std::unique_ptr<SettingsWindow> form = std::make_unique<SettingsWindow>(guard, presenter);

    template <typename Control = QWidget> Control *control(const char *name) const
    {
        return controlOf<Control>(*form, name);
    }
    QPushButton *button(const char *name) const { return control<QPushButton>(name); }
    QLineEdit *edit(const char *name) const { return control<QLineEdit>(name); }
    QComboBox *portList() const { return control<QComboBox>("ComboBox1"); }
    TrafficLog *log() const { return control<TrafficLog>("Memo1"); }
    SerialLink *link() const { return control<SerialLink>("VaComm1"); }

    void click(const char *name) const { QTest::mouseClick(button(name), Qt::LeftButton); }

    // Replaces the text of a field (or of the port list's edit) the way a user does: select
    // all, delete, type.
    static void typeInto(QWidget *field, const QString &text)
    {
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(field, Qt::Key_Delete);
        typeText(field, text);
    }

    // Types the text key by key; a character beyond ASCII comes as the text of a key event, as
    // from a keyboard layout that has it.
    static void typeText(QWidget *field, const QString &text)
    {
        for (const QChar c : text) {
            if (c.unicode() < 0x80)
                QTest::keyClick(field, char(c.unicode()));
            else
                QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(c),
                                    Qt::NoModifier);
        }
    }

    bool show()
    {
        form->show();
        return QTest::qWaitForWindowExposed(form.get());
    }

    // Selects COMn in the port list and presses "Abrir".
    void openPort(int portNumber)
    {
        portList()->setCurrentIndex(portNumber - 1);
        click("Button1");
    }

    QStringList logLines() const
    {
        const QString text = log()->toPlainText();
        return text.isEmpty() ? QStringList() : text.split(u'\n');
    }

    // The texts of the settings fields, in the order of the settings table.
    QStringList fieldTexts() const
    {
        QStringList texts;
        for (const NetworkSettingsProtocol::Setting &setting : NetworkSettingsProtocol::settings())
            texts.append(
                edit(SettingsLayout::settingRow(setting.code)->field.name.constData())->text());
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
