/*
 * Builds the fixed-size main window and joins its controls, a TCP link, a traffic log and a table
 * of board parameters. A click enters through the event guard, becomes a message and goes out
 * through sendMessage, which also logs it. What comes back arrives in onReplyBlock, is logged, and
 * may move the radio group whose address it names. The link's callbacks drive the status text, the
 * dots timer and which buttons are enabled. The creation steps fill rows_, pages_ and link_, which
 * the later collecting, ordering and wiring steps read, so the constructor's order matters.
 */
#include "console/console_window.h"

#include "console/parameter_layout.h"
#include "core/app_identity.h"
#include "core/guarded_connection.h"
#include "log/frame_pacing.h"
#include "log/traffic_log.h"
#include "protocol/board_protocol.h"
#include "protocol/integer_conversion.h"
#include "protocol/wire_text.h"
#include "widgets/accessible_names.h"
#include "widgets/app_icon.h"
#include "widgets/bevel.h"
#include "widgets/command_history.h"
#include "widgets/failure_policy.h"
#include "widgets/form_controls.h"
#include "widgets/form_fonts.h"
#include "widgets/radio_group.h"
#include "widgets/report_modality.h"
#include "widgets/window_placement.h"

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
// The client area is four full-width strips stacked without gaps: the address panel takes 62, the
// command panel 264, the log 87 and the status bar 19, which add up to 432. Changing the height of
// one means moving those below it and this total.
constexpr int ClientHeight = 432;

const QString OpenFailedText = QStringLiteral("Não foi possível abrir o socket.");

QPushButton *rowButton(QWidget *page, const QString &name, const QString &caption,
                       const QRect &geometry)
{
    // The temporary from toLatin1() lives until this call returns, so the name pointer is valid
    // only during it. The last argument is false for each button that works only while connected,
    // and true for "Abrir" and "Limpar". The constructor never calls applyConnectedState, so the
    // starting state rests on that argument.
    return button(page, name.toLatin1().constData(), caption, geometry.x(), geometry.y(),
                  geometry.width(), geometry.height(), false);
}

} // namespace

// CustomizeWindowHint turns off the default title bar controls, so the window gets just those
// listed. Maximise is left out, in keeping with the fixed size.
ConsoleWindow::ConsoleWindow(EventGuard &guard, MessagePresenter &presenter,
                             std::shared_ptr<HostResolver> resolver)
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

    dotsTimer_ = new QTimer(this);
    dotsTimer_->setObjectName(QStringLiteral("Timer1"));
    dotsTimer_->setInterval(1000);
    // Has to come before wireLink, which sets callbacks on link_ directly.
    createLink(std::move(resolver));

    // Reads rows_ and the button members, so the panels have to exist by now; a button created
    // later would be missing from the list.
    collectConnectedOnlyControls();
    setKeyboardOrder();
    wireControls();
    wireLink();

    // The client size does not include the menu bar, so its height is added: with a hint of 22 the
    // window is 432 + 22 = 454 high. The hint is asked for after createMenu has filled the bar,
    // because it depends on the entries.
    setFixedSize(ClientWidth, ClientHeight + menuBar_->sizeHint().height());
    centreOnScreen(this);
    // No member keeps it: it is the window's child and is deleted with it.
    new FramePacing(this);
}

// Members are destroyed before the QWidget base deletes the child widgets, so link_ goes while the
// timer, status bar and log still exist. Deleting it also takes it out of the window's list of
// children, so it is not deleted twice.
ConsoleWindow::~ConsoleWindow() = default;

QString ConsoleWindow::caption()
{
    return QStringLiteral(
               "Revedar U/D Evar-Uzizid p/ Dadur Edozu-DU 4 Ravuro, Version %1, By Velmora")
        .arg(AppIdentity::version());
}

// --- Building the window -----------------------------------------------------------------------

void ConsoleWindow::createMenu()
{
    menuBar_ = menuBar();
    menuBar_->setObjectName(QStringLiteral("MainMenu1"));
    QMenu *fileMenu = menuBar_->addMenu(QStringLiteral("&Arquivo"));
    fileMenu->setObjectName(QStringLiteral("Arquivo1"));
    exitAction_ = fileMenu->addAction(QStringLiteral("&Sair"));
    exitAction_->setObjectName(QStringLiteral("sair1"));
    // The way out of the program stays open while failure reports stand.
    ReportModality::keepUsable(fileMenu);
    // Added to the bar itself and not to a menu, so one click triggers it.
    settingsAction_ = menuBar_->addAction(QStringLiteral("&Configuração Ethernet"));
    settingsAction_->setObjectName(QStringLiteral("Configurao1"));
    QMenu *helpMenu = menuBar_->addMenu(QStringLiteral("A&juda"));
    helpMenu->setObjectName(QStringLiteral("Ajuda1"));
    aboutAction_ = helpMenu->addAction(QStringLiteral("S&obre..."));
    aboutAction_->setObjectName(QStringLiteral("Sobre1"));
}

void ConsoleWindow::createAddressPanel(QWidget *client)
{
    QFrame *panel = raisedPanel(client, "pnl1", 0, 0, 634, 62);
    QLabel *hostLabel =
        label(panel, "lblPortaSerial", QStringLiteral("Endereço IP:"), 8, 12, 62, 13);
    QLabel *portLabel = label(panel, "lblTaxaDados", QStringLiteral("Porta TCP:"), 152, 12, 52, 13);
    hostEdit_ = edit(panel, "MaskEdit1", QStringLiteral("192.168.0.200"), 8, 27, 129, 21);
    portEdit_ = edit(panel, "MaskEdit2", QStringLiteral("2051"), 152, 27, 73, 21);
    AccessibleNames::labelField(hostLabel, hostEdit_);
    AccessibleNames::labelField(portLabel, portEdit_);
    openButton_ = button(panel, "Button1", QStringLiteral("Abrir"), 556, 5, 70, 25, true);
    closeButton_ = button(panel, "Button2", QStringLiteral("Fechar"), 556, 30, 70, 25, false);
    // A board that keeps failing can always be cut off, whatever reports stand.
    ReportModality::keepUsable(closeButton_);
    // Comes after the panel's controls are made, since the panel is all it is given to find them
    // by.
    fitCaptions(panel);
}

void ConsoleWindow::createCommandPanel(QWidget *client)
{
    QFrame *panel = raisedPanel(client, "pnl2", 0, 62, 634, 264);
    QLabel *commandLabel = label(panel, "lbl4", QStringLiteral("Linha de comando:"), 8, 8, 91, 13);
    commandLineEdit_ = edit(panel, "Edit1", QString(), 9, 27, 541, 21);
    // The window sees each key of this edit before the edit does; eventFilter relies on it to
    // catch Enter.
    commandLineEdit_->installEventFilter(this);
    // The limit is one short of MaxPendingOutput because sendMessage appends the terminator to the
    // typed text: with a maximum of 1000, the line itself could take 999.
    commandHistory_ =
        new CommandLineHistory(commandLineEdit_, ClientSocket::MaxPendingOutput - 1); // and its CR
    AccessibleNames::labelField(commandLabel, commandLineEdit_);
    sendCommandLineButton_ =
        button(panel, "Button3", QStringLiteral("Enviar"), 556, 25, 70, 25, false);
    AccessibleNames::nameActingOn(sendCommandLineButton_, commandLabel->text());
    place(new Bevel(Bevel::Edge::Top, panel), "bvl1", 8, 56, 618, 9);
    parameterPages_ = place(new QTabWidget(panel), "pgc1", 8, 65, 620, 129);
    createParameterPages();
    place(new Bevel(Bevel::Edge::Top, panel), "bvl2", 8, 200, 618, 9);
    factoryResetButton_ =
        button(panel, "Button24", QStringLiteral("Retorna parâmetros ao padrão de fábrica"), 8, 208,
               618, 25, false);
    restartButton_ =
        button(panel, "Button25", QStringLiteral("Reinicializa a placa"), 8, 233, 618, 25, false);
    fitCaptions(panel);
}

// A parameter's page number is an index into pages_, so all the pages are made before the first
// row is placed. Both loops follow the order of the protocol tables, which makes rows_[i] the row
// of parameters()[i].
void ConsoleWindow::createParameterPages()
{
    const auto pages = BoardProtocol::pages();
    for (std::size_t index = 0; index < pages.size(); ++index) {
        // Created without a parent; addTab gives it to the tab widget, which then owns it.
        auto *page = new QWidget;
        page->setObjectName(ParameterLayout::pageName(int(index)));
        parameterPages_->addTab(page, pages[index].caption);
        pages_.append(page);
    }
    const auto parameters = BoardProtocol::parameters();
    for (std::size_t index = 0; index < parameters.size(); ++index)
        createParameterRow(int(index), pages_.at(parameters[index].page));
    parameterPages_->setCurrentIndex(0);
}

// Two numbers are in play: rowIndex is the position in the whole parameter table and gives the
// object names, while parameter.row is the position on its page and gives the geometry. Using one
// for the other would misplace rows on the second and later pages.
void ConsoleWindow::createParameterRow(int rowIndex, QWidget *page)
{
    const BoardProtocol::Parameter &parameter = BoardProtocol::parameters()[std::size_t(rowIndex)];
    const ParameterLayout::RowGeometry geometry = ParameterLayout::rowGeometry(parameter.row);
    auto *group = new RadioGroup(parameter.caption, parameter.items, parameter.columns, page);
    group->setObjectName(ParameterLayout::groupName(rowIndex));
    group->setGeometry(geometry.group);
    // The first choice is only a starting point, not the board's setting; the group follows the
    // board once applyReply gets a value for this address.
    group->setItemIndex(0);
    QPushButton *write = rowButton(page, ParameterLayout::writeButtonName(rowIndex),
                                   QStringLiteral("Enviar"), geometry.writeButton);
    QPushButton *read = rowButton(page, ParameterLayout::readButtonName(rowIndex),
                                  QStringLiteral("Receber"), geometry.readButton);
    AccessibleNames::nameActingOn(write, parameter.caption);
    AccessibleNames::nameActingOn(read, parameter.caption);
    // The row keeps the address of the table entry, not a copy, so the parameter table has to
    // outlive the window's rows. The values must stay in the order of the struct's fields.
    rows_.push_back({&parameter, group, write, read});
}

void ConsoleWindow::createLogAndStatus(QWidget *client)
{
    log_ = place(new TrafficLog(client), "Memo1", 0, 326, 634, 87);
    // A log that cannot be saved says so in the program's own boxes.
    log_->setPresenter(&presenter_);
    log_->setFont(FormFonts::courierNew());
    const QString logName = AccessibleNames::nameTrafficLog(log_);
    clearLogButton_ = button(client, "Button26", QStringLiteral("Limpar"), 536, 382, 70, 25, true);
    // The button lies over the log: it spans 382 to 407 down the client area, inside the log's 326
    // to 413. Raising it keeps it above the log whatever order the two were created in. Its right
    // edge at 606 leaves 28 pixels of the log's width free beside it.
    clearLogButton_->raise();
    AccessibleNames::nameActingOn(clearLogButton_, logName);
    // A plain child of the client area and not the main window's own status bar, so its height is
    // already counted in ClientHeight.
    statusBar_ = place(new QStatusBar(client), "StatusBar1", 0, 413, 634, 19);
    // The bar's one panel spans it: its message is the status text.
    statusBar_->setSizeGripEnabled(false);
}

void ConsoleWindow::createLink(std::shared_ptr<HostResolver> resolver)
{
    // In the object tree under its documented name, but owned here (see link_).
    link_ = std::make_unique<ClientSocket>(guard_, this, std::move(resolver));
    link_->setObjectName(QStringLiteral("ClientSocket1"));
}

// The buttons that applyConnectedState switches together. "Abrir" is absent because it takes the
// opposite state, and "Limpar" because the log can be cleared at any time. A new button that needs
// the connection has to be added here and also be created disabled.
void ConsoleWindow::collectConnectedOnlyControls()
{
    connectedOnly_ = {closeButton_, sendCommandLineButton_};
    for (const ParameterRow &row : rows_)
        connectedOnly_ << row.writeButton << row.readButton;
    connectedOnly_ << factoryResetButton_ << restartButton_;
}

void ConsoleWindow::setKeyboardOrder()
{
    // Window: the address panel, the command panel with its pages, then the log and "Limpar".
    QList<QWidget *> chain = {openButton_,         closeButton_,     hostEdit_,
                              portEdit_,           commandLineEdit_, sendCommandLineButton_,
                              factoryResetButton_, restartButton_,   parameterPages_};
    for (int page = 0; page < pages_.size(); ++page)
        chain += pageKeyboardOrder(page);
    chain << log_ << clearLogButton_;
    // Links neighbours in pairs: a chain of A, B, C gives (A, B) and then (B, C). All pages are
    // chained one after another, and Qt passes over the widgets of pages that are not showing.
    for (qsizetype i = 0; i + 1 < chain.size(); ++i)
        QWidget::setTabOrder(chain[i], chain[i + 1]);
}

// For a page with rows 0 and 1 where the lower group tabs first, the result is the radio buttons
// of row 1, those of row 0, then write 0, read 0, write 1, read 1.
QList<QWidget *> ConsoleWindow::pageKeyboardOrder(int page) const
{
    // A page's radio groups first, then its rows' buttons, upper row first.
    QList<const ParameterRow *> onPage;
    for (const ParameterRow &row : rows_) {
        if (row.parameter->page == page)
            onPage.append(&row);
    }
    // Stable, so rows that share a row number keep their order in the parameter table.
    std::stable_sort(onPage.begin(), onPage.end(),
                     [](const ParameterRow *a, const ParameterRow *b) {
                         return a->parameter->row < b->parameter->row;
                     });
    // A copy, because only the groups may be reversed; the buttons below still follow onPage from
    // the top down.
    QList<const ParameterRow *> groupOrder = onPage;
    if (ParameterLayout::lowerGroupTabsFirst(page))
        std::reverse(groupOrder.begin(), groupOrder.end());

    QList<QWidget *> order;
    for (const ParameterRow *row : groupOrder) {
        for (QWidget *item : row->group->buttons())
            order.append(item);
    }
    for (const ParameterRow *row : onPage)
        order << row->writeButton << row->readButton;
    return order;
}

// --- Wiring ------------------------------------------------------------------------------------

template <typename Sender, typename Signal, typename Handler>
void ConsoleWindow::onSignal(Sender *sender, Signal signal, Handler handler)
{
    // The handlers passed in take no arguments. For clicked(bool), the guarded connection first
    // tries one argument, finds the handler does not accept it, and calls it with none.
    connectGuarded(guard_, sender, signal, this, std::move(handler));
}

void ConsoleWindow::wireControls()
{
    onSignal(openButton_, &QPushButton::clicked, [this] { onOpenClicked(); });
    onSignal(closeButton_, &QPushButton::clicked, [this] { onCloseClicked(); });
    onSignal(sendCommandLineButton_, &QPushButton::clicked, [this] { onSendCommandLineClicked(); });
    for (const ParameterRow &row : rows_)
        wireParameterRow(row);
    onSignal(factoryResetButton_, &QPushButton::clicked, [this] { onFactoryResetClicked(); });
    onSignal(restartButton_, &QPushButton::clicked, [this] { onRestartClicked(); });
    onSignal(clearLogButton_, &QPushButton::clicked, [this] { onClearLogClicked(); });
    onSignal(settingsAction_, &QAction::triggered, [this] { onSettingsTriggered(); });
    onSignal(aboutAction_, &QAction::triggered, [this] { onAboutTriggered(); });
    onSignal(dotsTimer_, &QTimer::timeout, [this] { onDotsTick(); });
    // Leaving the program from its File menu does what closing the window does.
    connect(exitAction_, &QAction::triggered, this, &QWidget::close);
    // A plain callback and not a signal, so the guarded connection cannot wrap it and the guard is
    // entered by hand.
    log_->onDoubleClick = [this] { guard_.run([this] { onClearLogClicked(); }); };
}

void ConsoleWindow::wireParameterRow(const ParameterRow &row)
{
    // The lambdas copy the row, so they do not depend on where rows_ keeps its elements. The
    // pointers inside the copy stay good because the widgets live as long as the window.
    onSignal(row.writeButton, &QPushButton::clicked, [this, row] { onWriteClicked(row); });
    onSignal(row.readButton, &QPushButton::clicked, [this, row] { onReadClicked(row); });
}

void ConsoleWindow::wireLink()
{
    // The link raises its events from inside its own guarded entry points. It is destroyed before
    // anything these handlers touch and raises nothing then, so they need no undoing.
    link_->onLookup = [this] { onLookingUp(); };
    link_->onConnecting = [this] { onConnecting(); };
    link_->onConnected = [this] { onConnected(); };
    link_->onWritable = [this] { onWritable(); };
    link_->onData = [this](const QByteArray &block) { onReplyBlock(block); };
    link_->onDisconnected = [this] { onDisconnected(); };
    // The kind of error and its code are dropped: each failure is treated alike here.
    link_->onError = [this](ClientSocket::ErrorEvent, int) { onLinkError(); };
}

// Keys that produce no text, such as the arrows, leave typed null and are skipped. Return and the
// keypad's Enter are both turned into a carriage return, the one character onCommandLineKey acts
// on; an "a" goes through the guard and does nothing.
bool ConsoleWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == commandLineEdit_ && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        QChar typed = key->text().isEmpty() ? QChar() : key->text().front();
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            typed = u'\r';
        if (!typed.isNull())
            guard_.run([this, typed] { onCommandLineKey(typed); });
        // The edit still gets the key for its own handling.
    }
    return QMainWindow::eventFilter(watched, event);
}

// Both the title bar's close button and the "Sair" action end up here. The callback is optional
// and runs while the close event is still being handled.
void ConsoleWindow::closeEvent(QCloseEvent *event)
{
    event->accept();
    if (endProgram_)
        endProgram_();
}

// --- Status and control states -----------------------------------------------------------------

QString ConsoleWindow::statusText() const
{
    return statusBar_->currentMessage();
}

void ConsoleWindow::setStatusText(const QString &text)
{
    // Shown without a timeout, so the text stays until replaced. onDotsTick reads it back and
    // would lose its base if it expired.
    statusBar_->showMessage(text);
}

// Called only when the connection is made and when it ends. While an attempt is still under way
// "Abrir" therefore stays enabled and the other buttons disabled, so pressing it again starts
// over.
void ConsoleWindow::applyConnectedState(bool connected)
{
    openButton_->setEnabled(!connected);
    for (QPushButton *control : std::as_const(connectedOnly_))
        control->setEnabled(connected);
}

// --- Opening and closing the connection -------------------------------------------------------

void ConsoleWindow::onOpenClicked()
{
    FailurePolicy::openOrShowErrorBox(presenter_, OpenFailedText, [this] {
        const QString host = hostEdit_->text();
        // Converted inside the callback, so anything thrown over a bad port text is handled just
        // like a failed open, and the link is not touched.
        const std::int32_t port = strToInt(portEdit_->text());
        link_->open(host, port);
    });
}

void ConsoleWindow::onCloseClicked()
{
    // The buttons are not switched here. The link's disconnected event does that, so a close by
    // the user and one by the board take the same path through onDisconnected.
    FailurePolicy::closeQuietly([this] { link_->close(); });
}

void ConsoleWindow::onLookingUp()
{
    // Only runs while an abandoned attempt was still connecting: its dots end with it.
    dotsTimer_->stop();
    setStatusText(QStringLiteral("Socket lookup..."));
}

void ConsoleWindow::onConnecting()
{
    setStatusText(QStringLiteral("Socket connecting"));
    // Stopped again on connection, disconnection, error and a new lookup. Any other way out of
    // connecting would have to stop it too, or the dots would be added to an unrelated status.
    dotsTimer_->start();
}

void ConsoleWindow::onConnected()
{
    dotsTimer_->stop();
    setStatusText(QStringLiteral("Socket connected..."));
    applyConnectedState(true);
}

void ConsoleWindow::onWritable()
{
    setStatusText(QStringLiteral("Socket write..."));
}

// The block is logged before it is interpreted, so text that is no valid reply still shows in the
// log. Nothing is carried over from one block to the next; each is read on its own.
void ConsoleWindow::onReplyBlock(const QByteArray &bytes)
{
    const QString block = fromWireText(bytes);
    setStatusText(QStringLiteral("Socket receive bytes: %1").arg(block.size()));
    log_->addLine(TrafficLog::RxPrefix + block);
    applyReply(block);
}

void ConsoleWindow::onDisconnected()
{
    dotsTimer_->stop();
    setStatusText(QStringLiteral("Socket disconnected..."));
    applyConnectedState(false);
}

void ConsoleWindow::onLinkError()
{
    dotsTimer_->stop();
    setStatusText(QStringLiteral("Socket error..."));
    // When a connection is open, closing it raises the disconnected event, which replaces the
    // error text just set and disables the buttons. When the attempt never connected there is
    // nothing to close, and "Socket error..." stays.
    FailurePolicy::closeQuietly([this] { link_->close(); });
    // The failure itself goes on from the link to the failure report.
}

void ConsoleWindow::onDotsTick()
{
    // Restarted after each dot, so the next one comes a full second later.
    dotsTimer_->stop();
    // The status bar's own text is the counter: "Socket connecting" becomes "Socket connecting..."
    // after three ticks, and goes on growing while the attempt lasts.
    setStatusText(statusText() + u'.');
    dotsTimer_->start();
}

// --- Messages to the board ---------------------------------------------------------------------

void ConsoleWindow::sendMessage(const QString &message)
{
    // The terminator is added here, so callers pass the bare message and the log line below goes
    // without it.
    link_->sendText(message + BoardProtocol::MessageEnd);
    // Not reached when the send failed: the log shows only what was handed to the connection.
    log_->addLine(TrafficLog::TxPrefix + message);
}

void ConsoleWindow::onSendCommandLineClicked()
{
    // Recorded before sending, because a failed send throws past this method; the line can then
    // still be recalled and tried again.
    commandHistory_->sent(commandLineEdit_->text());
    sendMessage(commandLineEdit_->text());
}

void ConsoleWindow::onWriteClicked(const ParameterRow &row)
{
    // The position of the selected item is the value sent, so the order of a parameter's items is
    // part of the protocol.
    sendMessage(BoardProtocol::writeRequest(row.parameter->address, row.group->itemIndex()));
}

void ConsoleWindow::onReadClicked(const ParameterRow &row)
{
    const int address = row.parameter->address;
    // The terminator is not on it yet, so the chop below takes off the ";" itself. Nothing waits
    // for the answer: it comes in through onReplyBlock and is matched by address, not to this
    // request.
    QString request = BoardProtocol::readRequest(address);
    // The console has always asked the board for its power-on state without the closing ";".
    if (address == BoardProtocol::PowerOnStateAddress)
        request.chop(1);
    sendMessage(request);
}

void ConsoleWindow::onFactoryResetClicked()
{
    // The radio groups keep their selections; they show the restored values only as replies bring
    // them in.
    sendMessage(BoardProtocol::restoreFactoryParameters());
}

void ConsoleWindow::onRestartClicked()
{
    sendMessage(BoardProtocol::restartBoard());
}

void ConsoleWindow::onCommandLineKey(QChar key)
{
    // Enter sends the command line even while its button is disabled.
    if (key == u'\r')
        onSendCommandLineClicked();
}

// --- Replies from the board --------------------------------------------------------------------

const ConsoleWindow::ParameterRow *ConsoleWindow::rowFor(int address) const
{
    // The first row with the address wins, so addresses must be unique in the parameter table.
    // Null means no row shows that address.
    for (const ParameterRow &row : rows_) {
        if (row.parameter->address == address)
            return &row;
    }
    return nullptr;
}

// Anything that is not a reply, or that names an address without a row, is ignored here, as the
// log already has it. Moving the selection sends nothing back, because no handler is connected to
// the radio groups.
void ConsoleWindow::applyReply(const QString &block)
{
    const auto reply = BoardProtocol::readReply(block);
    if (!reply)
        return;
    const ParameterRow *row = rowFor(reply->address);
    if (!row)
        return;
    // The group's item count goes along because the value comes from the board and the parameters
    // differ in how many choices they offer.
    const int selection = BoardProtocol::selectionFor(reply->value, row->group->count());
    if (selection != row->group->itemIndex())
        row->group->setItemIndex(selection);
}

// --- Log, menu ---------------------------------------------------------------------------------

void ConsoleWindow::onClearLogClicked()
{
    // Emptying the document also resets the log's own line and character counts, through its
    // contentsChange handler.
    log_->clear();
}

void ConsoleWindow::onSettingsTriggered()
{
    if (beforeOpening_)
        beforeOpening_();
    // Tested after the callback has run, so a window set or removed by it is taken into account.
    if (!settingsWindow_)
        return;
    settingsWindow_->show();
    // For a window that is already open, show() changes nothing; these two calls bring it to the
    // front and give it the focus.
    settingsWindow_->raise();
    settingsWindow_->activateWindow();
}

void ConsoleWindow::onAboutTriggered()
{
    if (beforeOpening_)
        beforeOpening_();
    // Returns only when the dialog is closed. Its own event loop keeps running meanwhile, so link
    // events and dots still arrive.
    if (aboutDialog_)
        aboutDialog_->exec();
}
