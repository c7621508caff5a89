// The console window: the board's address and port, the command line, the pages of board
// parameters, the two board commands, the traffic log and the connection's status bar.
//
// Every control carries the name the board's documentation gives it as its objectName, which is
// how tests and users' tools find it; the parameter rows are made from the board's parameter
// table.
#pragma once

#include "core/event_guard.h"
#include "tcp/client_socket.h"
#include "tcp/host_resolver.h"
#include "widgets/message_presenter.h"

#include <QByteArray>
#include <QList>
#include <QMainWindow>

#include <functional>
#include <memory>
#include <vector>

class CommandLineHistory;
class QAction;
class QDialog;
class QLineEdit;
class QMenuBar;
class QPushButton;
class QStatusBar;
class QTabWidget;
class QTimer;
class RadioGroup;
class TrafficLog;

namespace BoardProtocol {
struct Parameter;
}

class ConsoleWindow : public QMainWindow
{
    Q_OBJECT

public:
    // The resolver is the system's unless a test puts its own in place.
    ConsoleWindow(EventGuard &guard, MessagePresenter &presenter,
                  std::shared_ptr<HostResolver> resolver = HostResolver::system());
    ~ConsoleWindow() override;

    static QString caption();

    // The windows the menu opens; they are created after this one.
    void setAboutDialog(QDialog *dialog) { aboutDialog_ = dialog; }
    void setSettingsWindow(QWidget *window) { settingsWindow_ = window; }
    // What closing this window does to the program.
    void setEndProgram(std::function<void()> endProgram) { endProgram_ = std::move(endProgram); }
    // Makes sure the windows the menu opens exist; called before either is opened (an action
    // can be triggered without any input event, by a screen reader).
    void setBeforeOpeningWindows(std::function<void()> ensure)
    {
        beforeOpening_ = std::move(ensure);
    }

    QString statusText() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    // One row of the parameter table as the window shows it.
    struct ParameterRow
    {
        const BoardProtocol::Parameter *parameter;
        RadioGroup *group;
        QPushButton *writeButton;
        QPushButton *readButton;
    };

    void createMenu();
    void createAddressPanel(QWidget *client);
    void createCommandPanel(QWidget *client);
    void createParameterPages();
    void createParameterRow(int rowIndex, QWidget *page);
    void createLogAndStatus(QWidget *client);
    void createLink(std::shared_ptr<HostResolver> resolver);
    void collectConnectedOnlyControls();
    void setKeyboardOrder();
    QList<QWidget *> pageKeyboardOrder(int page) const;
    void wireControls();
    void wireParameterRow(const ParameterRow &row);
    void wireLink();

    template <typename Sender, typename Signal, typename Handler>
    void onSignal(Sender *sender, Signal signal, Handler handler);

    void applyConnectedState(bool connected);
    void setStatusText(const QString &text);

    // The user's actions.
    void onOpenClicked();
    void onCloseClicked();
    void onSendCommandLineClicked();
    void onWriteClicked(const ParameterRow &row);
    void onReadClicked(const ParameterRow &row);
    void onFactoryResetClicked();
    void onRestartClicked();
    void onClearLogClicked();
    void onCommandLineKey(QChar key);
    void onSettingsTriggered();
    void onAboutTriggered();
    void onDotsTick();

    // The board connection's events.
    void onLookingUp();
    void onConnecting();
    void onConnected();
    void onWritable();
    void onReplyBlock(const QByteArray &bytes);
    void onDisconnected();
    void onLinkError();

    void sendMessage(const QString &message);
    void applyReply(const QString &block);
    const ParameterRow *rowFor(int address) const;

    EventGuard &guard_;
    MessagePresenter &presenter_;
    QDialog *aboutDialog_ = nullptr;
    QWidget *settingsWindow_ = nullptr;
    std::function<void()> beforeOpening_;
    std::function<void()> endProgram_;

    QMenuBar *menuBar_ = nullptr;
    QAction *exitAction_ = nullptr;
    QAction *settingsAction_ = nullptr;
    QAction *aboutAction_ = nullptr;
    QLineEdit *hostEdit_ = nullptr;
    QLineEdit *portEdit_ = nullptr;
    QPushButton *openButton_ = nullptr;
    QPushButton *closeButton_ = nullptr;
    QLineEdit *commandLineEdit_ = nullptr;
    CommandLineHistory *commandHistory_ = nullptr;
    QPushButton *sendCommandLineButton_ = nullptr;
    QTabWidget *parameterPages_ = nullptr;
    QList<QWidget *> pages_;
    std::vector<ParameterRow> rows_;
    QPushButton *factoryResetButton_ = nullptr;
    QPushButton *restartButton_ = nullptr;
    TrafficLog *log_ = nullptr;
    QPushButton *clearLogButton_ = nullptr;
    QStatusBar *statusBar_ = nullptr;
    QTimer *dotsTimer_ = nullptr;
    // The controls that only work with a connection.
    QList<QPushButton *> connectedOnly_;

    // Last, so it goes first: the connection is released, quietly, while every control it
    // could speak to still stands.
    std::unique_ptr<ClientSocket> link_;
};
