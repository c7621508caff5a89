// The settings window: the board's own network settings over a USB/serial port.
//
// The port selector with its open and close buttons, a raw command line, one row per setting of
// the settings table (label, field, "Enviar", "Receber"), one wide button per board command and
// the traffic log. Whether the port is open, and whether editing of the guarded settings (the MAC
// address) is unlocked, is read from the controls' enabled states. The controls carry the names
// the board's documentation gives them as object names, which is how tests and tools find them.
#pragma once

#include "core/event_guard.h"
#include "widgets/message_presenter.h"

#include <QByteArray>
#include <QList>
#include <QWidget>

#include <optional>
#include <vector>

class CommandLineHistory;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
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

    // The two keys held while double-clicking the port panel's bare surface to unlock editing
    // of the guarded settings.
    static constexpr Qt::Key UnlockKeys[] = {Qt::Key_Control, Qt::Key_Shift};

    // True when the key was down when the input event being handled was generated.
    bool isKeyDown(Qt::Key key) const;

private:
    // The controls of one setting.
    struct SettingRow
    {
        QString code;
        int field; // its place in the settings table, as replies name it
        bool guarded;
        QLabel *label;
        QLineEdit *edit;
        QPushButton *setButton;
        QPushButton *queryButton;
    };

    // A control of the settings panel with its place in that panel's tab order.
    using TabStop = std::pair<int, QWidget *>;

    void createPortPanel();
    QList<TabStop> createSettingsPanel();
    void createSettingRows(QList<TabStop> &tabs);
    void createCommandButtons(QList<TabStop> &tabs);
    void createLogPanel();
    void chainTabOrder(QList<TabStop> settingsPanelTabs);
    void connectControls();
    void connectLink();
    void fillPortList();

    void applyPortOpenState();
    void applyPortClosedState();
    QList<QPushButton *> portControls() const;
    QList<QWidget *> guardedControls() const;
    void setGuardedEditing(bool enabled);
    void unlockGesture(Qt::KeyboardModifiers modifiers);

    int selectedPortNumber() const;
    void openPort();
    void closePort();

    void sendCommand(const QString &command);
    void takeReceivedLines(const QList<QByteArray> &received, const QList<bool> &restOfCut);
    void handleReplyLine(const QString &line);
    QLineEdit *editForField(int field) const;

    EventGuard &guard_;
    MessagePresenter &presenter_;

    SurfacePanel *portPanel_ = nullptr;
    QComboBox *portList_ = nullptr;
    QPushButton *openButton_ = nullptr;
    QPushButton *closeButton_ = nullptr;

    QFrame *settingsPanel_ = nullptr;
    QLineEdit *commandLine_ = nullptr;
    CommandLineHistory *commandHistory_ = nullptr;
    QPushButton *sendLineButton_ = nullptr;
    std::vector<SettingRow> rows_;
    QList<std::pair<QString, QPushButton *>> commandButtons_;

    TrafficLog *log_ = nullptr;
    QPushButton *clearLogButton_ = nullptr;

    SerialLink *link_ = nullptr;
    // The modifiers of the input event being handled, while one is.
    std::optional<Qt::KeyboardModifiers> inputModifiers_;
};
