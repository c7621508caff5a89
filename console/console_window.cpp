#include "console_window.h"

#include "integer_conversion.h"

#include "app_icon.h"
#include "app_identity.h"
#include "bevel.h"
#include "board_protocol.h"
#include "error_box.h"
#include "form_controls.h"
#include "form_fonts.h"
#include "radio_group.h"
#include "traffic_log.h"
#include "frame_pacing.h"
#include "window_placement.h"

#include <QCloseEvent>
#include <QDialog>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>

#include <algorithm>

using namespace FormControls;

namespace {

constexpr int ClientWidth = 634;
constexpr int ClientHeight = 432;

// One tabbed page of two parameter rows, each a radio group with its "Enviar" and "Receber".
struct PageRows
{
    const char *pageName;
    QString pageCaption;
    int upperAddress;
    int lowerAddress;
};

} // namespace

ConsoleWindow::ConsoleWindow(EventGuard &guard, MessagePresenter &presenter)
    : QMainWindow(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                               Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                               Qt::WindowCloseButtonHint),
      guard_(guard), presenter_(presenter)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(caption());
    setWindowIcon(applicationIcon());
    setFont(FormFonts::sansSerif());

    auto *client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    client->setFixedSize(ClientWidth, ClientHeight);
    setCentralWidget(client);

    createMenu();
    createAddressPanel(client);
    createCommandPanel(client);
    createLogAndStatus(client);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);

    ClientSocket1 = new ClientSocket(guard_, this);
    ClientSocket1->setObjectName(QStringLiteral("ClientSocket1"));

    setTabOrder();
    wireEvents();

    setFixedSize(ClientWidth, ClientHeight + MainMenu1->sizeHint().height());
    centreOnScreen(this);
    new FramePacing(this);
}

ConsoleWindow::~ConsoleWindow()
{
    // The connection goes quietly: no handler of this window may run while it is torn down.
    ClientSocket1->OnLookup = nullptr;
    ClientSocket1->OnConnecting = nullptr;
    ClientSocket1->OnConnect = nullptr;
    ClientSocket1->OnWrite = nullptr;
    ClientSocket1->OnRead = nullptr;
    ClientSocket1->OnDisconnect = nullptr;
    ClientSocket1->OnError = nullptr;
    delete ClientSocket1;
    ClientSocket1 = nullptr;
}

QString ConsoleWindow::caption()
{
    return QStringLiteral("Revedar U/D Evar-Uzizid p/ Dadur Edozu-DU 4 Ravuro, Version %1, By Velmora")
        .arg(AppIdentity::version());
}

void ConsoleWindow::createMenu()
{
    MainMenu1 = menuBar();
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    Arquivo1 = MainMenu1->addMenu(QStringLiteral("&Arquivo"));
    Arquivo1->setObjectName(QStringLiteral("Arquivo1"));
    sair1 = Arquivo1->addAction(QStringLiteral("&Sair"));
    sair1->setObjectName(QStringLiteral("sair1"));
    Configurao1 = MainMenu1->addAction(QStringLiteral("&Configuração Ethernet"));
    Configurao1->setObjectName(QStringLiteral("Configurao1"));
    Ajuda1 = MainMenu1->addMenu(QStringLiteral("A&juda"));
    Ajuda1->setObjectName(QStringLiteral("Ajuda1"));
    Sobre1 = Ajuda1->addAction(QStringLiteral("S&obre..."));
    Sobre1->setObjectName(QStringLiteral("Sobre1"));
}

void ConsoleWindow::createAddressPanel(QWidget *client)
{
    pnl1 = raisedPanel(client, "pnl1", 0, 0, 634, 62);
    lblPortaSerial = label(pnl1, "lblPortaSerial", QStringLiteral("Endereço IP:"), 8, 12, 62, 13);
    lblTaxaDados = label(pnl1, "lblTaxaDados", QStringLiteral("Porta TCP:"), 152, 12, 52, 13);
    MaskEdit1 = edit(pnl1, "MaskEdit1", QStringLiteral("192.168.0.200"), 8, 27, 129, 21);
    MaskEdit2 = edit(pnl1, "MaskEdit2", QStringLiteral("2051"), 152, 27, 73, 21);
    Button1 = button(pnl1, "Button1", QStringLiteral("Abrir"), 556, 5, 70, 25, true);
    Button2 = button(pnl1, "Button2", QStringLiteral("Fechar"), 556, 30, 70, 25, false);
}

void ConsoleWindow::createCommandPanel(QWidget *client)
{
    pnl2 = raisedPanel(client, "pnl2", 0, 62, 634, 264);
    lbl4 = label(pnl2, "lbl4", QStringLiteral("Linha de comando:"), 8, 8, 91, 13);
    Edit1 = edit(pnl2, "Edit1", QString(), 9, 27, 541, 21);
    Edit1->installEventFilter(this);
    Button3 = button(pnl2, "Button3", QStringLiteral("Enviar"), 556, 25, 70, 25, false);
    bvl1 = place(new Bevel(Bevel::Edge::Top, pnl2), "bvl1", 8, 56, 618, 9);
    pgc1 = place(new QTabWidget(pnl2), "pgc1", 8, 65, 620, 129);
    createPages();
    bvl2 = place(new Bevel(Bevel::Edge::Top, pnl2), "bvl2", 8, 200, 618, 9);
    Button24 = button(pnl2, "Button24", QStringLiteral("Retorna parâmetros ao padrão de fábrica"), 8, 208, 618, 25,
                      false);
    Button25 = button(pnl2, "Button25", QStringLiteral("Reinicializa a placa"), 8, 233, 618, 25, false);
}

void ConsoleWindow::createPages()
{
    const PageRows pages[] = {
        {"ts5", QStringLiteral("Parâmetros"), 52, 53},
        {"ts1", QStringLiteral("Saída 1"), 1, 21},
        {"ts2", QStringLiteral("Saída 2"), 2, 22},
        {"ts3", QStringLiteral("Saída 3"), 3, 23},
        {"ts4", QStringLiteral("Saída 4"), 4, 24},
    };
    QWidget **pageSlots[] = {&ts5, &ts1, &ts2, &ts3, &ts4};
    RadioGroup **groupSlots[] = {&RadioGroup1, &RadioGroup2, &RadioGroup3, &RadioGroup4, &RadioGroup5,
                                 &RadioGroup6, &RadioGroup7, &RadioGroup8, &RadioGroup9, &RadioGroup10};
    QPushButton **buttonSlots[] = {&Button4,  &Button5,  &Button6,  &Button7,  &Button8,  &Button9,  &Button10,
                                   &Button11, &Button12, &Button13, &Button14, &Button15, &Button16, &Button17,
                                   &Button18, &Button19, &Button20, &Button21, &Button22, &Button23};

    for (int p = 0; p < 5; ++p) {
        auto *page = new QWidget;
        page->setObjectName(QString::fromLatin1(pages[p].pageName));
        pgc1->addTab(page, pages[p].pageCaption);
        *pageSlots[p] = page;
        const int rowAddress[2] = {pages[p].upperAddress, pages[p].lowerAddress};
        for (int row = 0; row < 2; ++row) {
            const int top = row == 0 ? 3 : 50;
            const int buttonTop = row == 0 ? 13 : 61;
            const int groupNumber = 2 * p + row + 1;
            const int writeNumber = 4 * p + 2 * row + 4;
            const BoardProtocol::Parameter &parameter = *BoardProtocol::parameterAt(rowAddress[row]);
            auto *group = new RadioGroup(parameter.caption, parameter.items, parameter.columns, page);
            group->setObjectName(QStringLiteral("RadioGroup%1").arg(groupNumber));
            group->setGeometry(3, top, 490, 41);
            group->setItemIndex(0);
            *groupSlots[groupNumber - 1] = group;
            groups_[groupNumber - 1] = {parameter.address, group};
            const QByteArray writeName = "Button" + QByteArray::number(writeNumber);
            const QByteArray readName = "Button" + QByteArray::number(writeNumber + 1);
            *buttonSlots[writeNumber - 4] =
                button(page, writeName.constData(), QStringLiteral("Enviar"), 499, buttonTop, 55, 25, false);
            *buttonSlots[writeNumber - 3] =
                button(page, readName.constData(), QStringLiteral("Receber"), 554, buttonTop, 55, 25, false);
        }
    }
    pgc1->setCurrentWidget(ts5);
}

void ConsoleWindow::createLogAndStatus(QWidget *client)
{
    Memo1 = place(new TrafficLog(client), "Memo1", 0, 326, 634, 87);
    Memo1->setFont(FormFonts::courierNew());
    Button26 = button(client, "Button26", QStringLiteral("Limpar"), 536, 382, 70, 25, true);
    Button26->raise();
    StatusBar1 = place(new QStatusBar(client), "StatusBar1", 0, 413, 634, 19);
    // The bar's one panel spans it: its message is the status text.
    StatusBar1->setSizeGripEnabled(false);
}

void ConsoleWindow::setTabOrder()
{
    // Window: pnl1, pnl2, Memo1, Button26; each page: as its rows are listed for the keyboard.
    QList<QWidget *> chain = {Button1, Button2, MaskEdit1, MaskEdit2, Edit1, Button3, Button24, Button25, pgc1};
    const auto addGroup = [&chain](RadioGroup *group) {
        for (QWidget *item : group->buttons())
            chain.append(item);
    };
    const auto addRows = [&](RadioGroup *first, RadioGroup *second, QList<QPushButton *> buttons) {
        addGroup(first);
        addGroup(second);
        for (QPushButton *b : buttons)
            chain.append(b);
    };
    addRows(RadioGroup2, RadioGroup1, {Button4, Button5, Button6, Button7});
    addRows(RadioGroup4, RadioGroup3, {Button8, Button9, Button10, Button11});
    addRows(RadioGroup5, RadioGroup6, {Button12, Button13, Button14, Button15});
    addRows(RadioGroup7, RadioGroup8, {Button16, Button17, Button18, Button19});
    addRows(RadioGroup9, RadioGroup10, {Button20, Button21, Button22, Button23});
    chain.append(Memo1);
    chain.append(Button26);
    for (qsizetype i = 0; i + 1 < chain.size(); ++i)
        QWidget::setTabOrder(chain[i], chain[i + 1]);
}

template <typename Sender, typename Signal>
void ConsoleWindow::onEvent(Sender *sender, Signal signal, void (ConsoleWindow::*handler)())
{
    connect(sender, signal, this, [this, handler] { guard_.run([this, handler] { (this->*handler)(); }); });
}

void ConsoleWindow::wireEvents()
{
    using Handler = void (ConsoleWindow::*)();
    const std::pair<QPushButton *, Handler> buttons[] = {
        {Button1, &ConsoleWindow::Button1Click},   {Button2, &ConsoleWindow::Button2Click},   {Button3, &ConsoleWindow::Button3Click},
        {Button4, &ConsoleWindow::Button4Click},   {Button5, &ConsoleWindow::Button5Click},   {Button6, &ConsoleWindow::Button6Click},
        {Button7, &ConsoleWindow::Button7Click},   {Button8, &ConsoleWindow::Button8Click},   {Button9, &ConsoleWindow::Button9Click},
        {Button10, &ConsoleWindow::Button10Click}, {Button11, &ConsoleWindow::Button11Click}, {Button12, &ConsoleWindow::Button12Click},
        {Button13, &ConsoleWindow::Button13Click}, {Button14, &ConsoleWindow::Button14Click}, {Button15, &ConsoleWindow::Button15Click},
        {Button16, &ConsoleWindow::Button16Click}, {Button17, &ConsoleWindow::Button17Click}, {Button18, &ConsoleWindow::Button18Click},
        {Button19, &ConsoleWindow::Button19Click}, {Button20, &ConsoleWindow::Button20Click}, {Button21, &ConsoleWindow::Button21Click},
        {Button22, &ConsoleWindow::Button22Click}, {Button23, &ConsoleWindow::Button23Click}, {Button24, &ConsoleWindow::Button24Click},
        {Button25, &ConsoleWindow::Button25Click}, {Button26, &ConsoleWindow::Button26Click},
    };
    for (const auto &[control, handler] : buttons)
        onEvent(control, &QPushButton::clicked, handler);
    onEvent(Configurao1, &QAction::triggered, &ConsoleWindow::Configurao1Click);
    onEvent(Sobre1, &QAction::triggered, &ConsoleWindow::Sobre1Click);
    onEvent(Timer1, &QTimer::timeout, &ConsoleWindow::Timer1Timer);
    // Leaving the program from its File menu does what closing the window does.
    connect(sair1, &QAction::triggered, this, &QWidget::close);

    Memo1->OnDblClick = [this] { guard_.run([this] { Memo1DblClick(); }); };

    // The link raises its events from inside its own guarded entry points.
    ClientSocket1->OnLookup = [this] { ClientSocket1Lookup(); };
    ClientSocket1->OnConnecting = [this] { ClientSocket1Connecting(); };
    ClientSocket1->OnConnect = [this] { ClientSocket1Connect(); };
    ClientSocket1->OnWrite = [this] { ClientSocket1Write(); };
    ClientSocket1->OnRead = [this] { ClientSocket1Read(); };
    ClientSocket1->OnDisconnect = [this] { ClientSocket1Disconnect(); };
    ClientSocket1->OnError = [this](ClientSocket::ErrorEvent event, int code) { ClientSocket1Error(event, code); };
}

bool ConsoleWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Edit1 && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        QChar typed = key->text().isEmpty() ? QChar() : key->text().front();
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            typed = u'\r';
        if (!typed.isNull())
            guard_.run([this, typed] { Edit1KeyPress(typed); });
        // The edit still gets the key for its own handling.
    }
    return QMainWindow::eventFilter(watched, event);
}

void ConsoleWindow::closeEvent(QCloseEvent *event)
{
    event->accept();
    if (endProgram_)
        endProgram_();
}

QString ConsoleWindow::statusText() const
{
    return StatusBar1->currentMessage();
}

void ConsoleWindow::setStatusText(const QString &text)
{
    StatusBar1->showMessage(text);
}

void ConsoleWindow::applyConnectedState(bool connected)
{
    Button1->setEnabled(!connected);
    QPushButton *const linked[] = {Button2,  Button3,  Button4,  Button5,  Button6,  Button7,  Button8,  Button9,
                                   Button10, Button11, Button12, Button13, Button14, Button15, Button16, Button17,
                                   Button18, Button19, Button20, Button21, Button22, Button23, Button24, Button25};
    for (QPushButton *control : linked)
        control->setEnabled(connected);
}

// --- Opening and closing the connection -------------------------------------------------------

void ConsoleWindow::Button1Click()
{
    try {
        const QString host = MaskEdit1->text();
        const std::int32_t port = strToInt(MaskEdit2->text());
        ClientSocket1->open(host, port);
    } catch (const std::exception &) {
        showErrorBox(presenter_, QStringLiteral("Não foi possível abrir o socket."));
    }
}

void ConsoleWindow::Button2Click()
{
    try {
        ClientSocket1->close();
    } catch (const std::exception &) {
        // A failing close has nothing left to tell the user.
    }
}

void ConsoleWindow::ClientSocket1Lookup()
{
    // Only runs while an abandoned attempt was still connecting: its dots end with it.
    Timer1->stop();
    setStatusText(QStringLiteral("Socket lookup..."));
}

void ConsoleWindow::ClientSocket1Connecting()
{
    setStatusText(QStringLiteral("Socket connecting"));
    Timer1->start();
}

void ConsoleWindow::ClientSocket1Connect()
{
    Timer1->stop();
    setStatusText(QStringLiteral("Socket connected..."));
    applyConnectedState(true);
}

void ConsoleWindow::ClientSocket1Write()
{
    setStatusText(QStringLiteral("Socket write..."));
}

void ConsoleWindow::ClientSocket1Read()
{
    const QString block = ClientSocket1->receiveText();
    setStatusText(QStringLiteral("Socket receive bytes: %1").arg(block.size()));
    Memo1->addLine(TrafficLog::RxPrefix + block);
    handleReply(block);
}

void ConsoleWindow::ClientSocket1Disconnect()
{
    Timer1->stop();
    setStatusText(QStringLiteral("Socket disconnected..."));
    applyConnectedState(false);
}

void ConsoleWindow::ClientSocket1Error(ClientSocket::ErrorEvent, int)
{
    Timer1->stop();
    setStatusText(QStringLiteral("Socket error..."));
    try {
        ClientSocket1->close();
    } catch (const std::exception &) {
    }
    // The failure itself goes on from the link to the failure report.
}

void ConsoleWindow::Timer1Timer()
{
    // Restarted after each dot, so the next one comes a full second later.
    Timer1->stop();
    setStatusText(statusText() + u'.');
    Timer1->start();
}

// --- Messages to the board ---------------------------------------------------------------------

void ConsoleWindow::sendMessage(const QString &message)
{
    ClientSocket1->sendText(message + BoardProtocol::MessageEnd);
    // Not reached when the send failed: the log shows only what was handed to the connection.
    Memo1->addLine(TrafficLog::TxPrefix + message);
}

void ConsoleWindow::writeParameter(const RadioGroup *group, int address)
{
    sendMessage(BoardProtocol::writeRequest(address, group->itemIndex()));
}

void ConsoleWindow::readParameter(int address)
{
    QString request = BoardProtocol::readRequest(address);
    // The console has always asked the board for its power-on state without the closing ";".
    if (address == BoardProtocol::PowerOnStateAddress)
        request.chop(1);
    sendMessage(request);
}

void ConsoleWindow::Button3Click()
{
    sendMessage(Edit1->text());
}

void ConsoleWindow::Button4Click() { writeParameter(RadioGroup1, 52); }
void ConsoleWindow::Button5Click() { readParameter(52); }
void ConsoleWindow::Button6Click() { writeParameter(RadioGroup2, 53); }
void ConsoleWindow::Button7Click() { readParameter(53); }
void ConsoleWindow::Button8Click() { writeParameter(RadioGroup3, 1); }
void ConsoleWindow::Button9Click() { readParameter(1); }
void ConsoleWindow::Button10Click() { writeParameter(RadioGroup4, 21); }
void ConsoleWindow::Button11Click() { readParameter(21); }
void ConsoleWindow::Button12Click() { writeParameter(RadioGroup5, 2); }
void ConsoleWindow::Button13Click() { readParameter(2); }
void ConsoleWindow::Button14Click() { writeParameter(RadioGroup6, 22); }
void ConsoleWindow::Button15Click() { readParameter(22); }
void ConsoleWindow::Button16Click() { writeParameter(RadioGroup7, 3); }
void ConsoleWindow::Button17Click() { readParameter(3); }
void ConsoleWindow::Button18Click() { writeParameter(RadioGroup8, 23); }
void ConsoleWindow::Button19Click() { readParameter(23); }
void ConsoleWindow::Button20Click() { writeParameter(RadioGroup9, 4); }
void ConsoleWindow::Button21Click() { readParameter(4); }
void ConsoleWindow::Button22Click() { writeParameter(RadioGroup10, 24); }
void ConsoleWindow::Button23Click() { readParameter(24); }

void ConsoleWindow::Button24Click()
{
    sendMessage(BoardProtocol::restoreFactoryParameters());
}

void ConsoleWindow::Button25Click()
{
    sendMessage(BoardProtocol::restartBoard());
}

void ConsoleWindow::Edit1KeyPress(QChar key)
{
    // Enter sends the command line even while its button is disabled.
    if (key == u'\r')
        Button3Click();
}

// --- Replies from the board --------------------------------------------------------------------

RadioGroup *ConsoleWindow::groupForAddress(int address) const
{
    for (const auto &[groupAddress, group] : groups_) {
        if (groupAddress == address)
            return group;
    }
    return nullptr;
}

void ConsoleWindow::handleReply(const QString &block)
{
    const auto reply = BoardProtocol::readReply(block);
    if (!reply)
        return;
    RadioGroup *group = groupForAddress(reply->address);
    if (!group)
        return;
    const int selection = BoardProtocol::selectionFor(reply->value, group->count());
    if (selection != group->itemIndex())
        group->setItemIndex(selection);
}

// --- Log, menu ---------------------------------------------------------------------------------

void ConsoleWindow::Button26Click()
{
    Memo1->clear();
}

void ConsoleWindow::Memo1DblClick()
{
    Memo1->clear();
}

void ConsoleWindow::Configurao1Click()
{
    if (!settingsWindow_)
        return;
    settingsWindow_->show();
    settingsWindow_->raise();
    settingsWindow_->activateWindow();
}

void ConsoleWindow::Sobre1Click()
{
    if (aboutDialog_)
        aboutDialog_->exec();
}
