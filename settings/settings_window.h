// The settings window: the board's own network settings over a USB/serial port.
//
// The port selector with its open and close buttons, a raw command line, the six settings fields
// with their "Enviar" and "Receber" buttons, four board commands and the traffic log. Whether the
// port is open, and whether MAC editing is unlocked, is read from the controls' enabled states.
#pragma once

#include "event_guard.h"
#include "message_presenter.h"

#include <QWidget>

#include <optional>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;
class SerialLink;
class SurfacePanel;
class TrafficLog;

class SettingsWindow : public QWidget
{
    Q_OBJECT

public:
    SettingsWindow(EventGuard &guard, MessagePresenter &presenter);
    ~SettingsWindow() override;

    static QString caption();

    // Virtual-key codes, as the unlock pair names its keys.
    static constexpr int VK_SHIFT = 0x10;
    static constexpr int VK_CONTROL = 0x11;
    static constexpr int VK_MENU = 0x12;
    // The two keys held while double-clicking the port panel to unlock MAC editing.
    static constexpr int UnlockFirstKey = VK_CONTROL;
    static constexpr int UnlockSecondKey = VK_SHIFT;

    // True when the key was down when the input event being handled was generated.
    bool KeyIsDown(int Key) const;

    // Controls, by the names the board's documentation gives them.
    SurfacePanel *Panel1;
    QLabel *Label1;
    QComboBox *ComboBox1;
    QPushButton *Button1;
    QPushButton *Button2;

    QFrame *Panel2;
    QLabel *Label2;
    QLineEdit *Edit1;
    QCheckBox *CheckBox1;
    QPushButton *Button3;
    QLabel *Label3, *Label4, *Label5, *Label6, *Label7, *Label8;
    QLineEdit *MaskEdit1, *MaskEdit2, *MaskEdit3, *MaskEdit4, *MaskEdit5, *MaskEdit6;
    QPushButton *Button4, *Button5, *Button6, *Button7, *Button8, *Button9, *Button10, *Button11;
    QPushButton *Button12, *Button13, *Button14, *Button15, *Button16, *Button17, *Button18;
    QPushButton *Button19;

    QFrame *Panel3;
    TrafficLog *Memo1;
    QPushButton *Button20;
    QStatusBar *StatusBar1;

    SerialLink *VaComm1;

    // Event handlers.
    void FormCreate();
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void Button5Click();
    void Button6Click();
    void Button7Click();
    void Button8Click();
    void Button9Click();
    void Button10Click();
    void Button11Click();
    void Button12Click();
    void Button13Click();
    void Button14Click();
    void Button15Click();
    void Button16Click();
    void Button17Click();
    void Button18Click();
    void Button19Click();
    void Button20Click();
    void Memo1DblClick();
    void Panel1DblClick();
    void VaComm1Open();
    void VaComm1Close();
    void VaComm1RxFlag();

private:
    void createPortPanel();
    void createSettingsPanel();
    void createLogPanel();
    void setTabOrder();
    void wireEvents();

    void applyPortOpenState();
    void applyPortClosedState();
    void setMacEditing(bool enabled);

    int selectedPortNumber() const;
    void sendCommand(const QString &command);
    void handleReplyLine(const QString &line);
    QLineEdit *settingsField(int number) const;

    EventGuard &guard_;
    MessagePresenter &presenter_;
    // The modifiers of the input event being handled, while one is.
    std::optional<Qt::KeyboardModifiers> inputModifiers_;
};
