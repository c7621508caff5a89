// The console window: the board's address and port, the command line, five pages of board
// parameters, the two board commands, the traffic log and the connection's status bar.
#pragma once

#include "client_socket.h"
#include "event_guard.h"
#include "message_presenter.h"

#include <QMainWindow>

#include <array>
#include <functional>

class Bevel;
class QAction;
class QDialog;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPushButton;
class QStatusBar;
class QTabWidget;
class QTimer;
class RadioGroup;
class TrafficLog;

class ConsoleWindow : public QMainWindow
{
    Q_OBJECT

public:
    ConsoleWindow(EventGuard &guard, MessagePresenter &presenter);
    ~ConsoleWindow() override;

    static QString caption();

    // The windows the menu opens; they are created after this one.
    void setAboutDialog(QDialog *dialog) { aboutDialog_ = dialog; }
    void setSettingsWindow(QWidget *window) { settingsWindow_ = window; }
    // What closing this window does to the program.
    void setEndProgram(std::function<void()> endProgram) { endProgram_ = std::move(endProgram); }

    QString statusText() const;

    // Controls, by the names the board's documentation gives them.
    QMenuBar *MainMenu1;
    QMenu *Arquivo1;
    QAction *sair1;
    QAction *Configurao1;
    QMenu *Ajuda1;
    QAction *Sobre1;

    QFrame *pnl1;
    QLabel *lblPortaSerial;
    QLabel *lblTaxaDados;
    QLineEdit *MaskEdit1;
    QLineEdit *MaskEdit2;
    QPushButton *Button1;
    QPushButton *Button2;

    QFrame *pnl2;
    QLabel *lbl4;
    QLineEdit *Edit1;
    QPushButton *Button3;
    Bevel *bvl1;
    QTabWidget *pgc1;
    QWidget *ts5;
    QWidget *ts1;
    QWidget *ts2;
    QWidget *ts3;
    QWidget *ts4;
    RadioGroup *RadioGroup1, *RadioGroup2, *RadioGroup3, *RadioGroup4, *RadioGroup5;
    RadioGroup *RadioGroup6, *RadioGroup7, *RadioGroup8, *RadioGroup9, *RadioGroup10;
    QPushButton *Button4, *Button5, *Button6, *Button7, *Button8, *Button9, *Button10;
    QPushButton *Button11, *Button12, *Button13, *Button14, *Button15, *Button16, *Button17;
    QPushButton *Button18, *Button19, *Button20, *Button21, *Button22, *Button23;
    Bevel *bvl2;
    QPushButton *Button24;
    QPushButton *Button25;

    TrafficLog *Memo1;
    QPushButton *Button26;
    QStatusBar *StatusBar1;

    QTimer *Timer1;
    ClientSocket *ClientSocket1;

    // Event handlers.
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
    void Button21Click();
    void Button22Click();
    void Button23Click();
    void Button24Click();
    void Button25Click();
    void Button26Click();
    void Memo1DblClick();
    void Edit1KeyPress(QChar key);
    void Configurao1Click();
    void Sobre1Click();
    void Timer1Timer();
    void ClientSocket1Lookup();
    void ClientSocket1Connecting();
    void ClientSocket1Connect();
    void ClientSocket1Disconnect();
    void ClientSocket1Read();
    void ClientSocket1Write();
    void ClientSocket1Error(ClientSocket::ErrorEvent event, int code);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void createMenu();
    void createAddressPanel(QWidget *client);
    void createCommandPanel(QWidget *client);
    void createPages();
    void createLogAndStatus(QWidget *client);
    void setTabOrder();
    void wireEvents();
    template <typename Sender, typename Signal>
    void onEvent(Sender *sender, Signal signal, void (ConsoleWindow::*handler)());

    void applyConnectedState(bool connected);
    void setStatusText(const QString &text);

    void sendMessage(const QString &message);
    void writeParameter(const RadioGroup *group, int address);
    void readParameter(int address);
    void handleReply(const QString &block);
    RadioGroup *groupForAddress(int address) const;

    EventGuard &guard_;
    MessagePresenter &presenter_;
    QDialog *aboutDialog_ = nullptr;
    QWidget *settingsWindow_ = nullptr;
    std::function<void()> endProgram_;
    std::array<std::pair<int, RadioGroup *>, 10> groups_{}; // logical address, its group
};
