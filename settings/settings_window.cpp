#include "settings_window.h"

#include "com_ports.h"
#include "error_box.h"
#include "form_controls.h"
#include "form_fonts.h"
#include "line_framing.h"
#include "network_settings_protocol.h"
#include "serial_link.h"
#include "surface_panel.h"
#include "traffic_log.h"
#include "frame_pacing.h"
#include "window_placement.h"
#include "wire_text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QStatusBar>
#include <QValidator>

#include <algorithm>

namespace Protocol = NetworkSettingsProtocol;

using namespace FormControls;

namespace {

constexpr int ClientWidth = 344;
constexpr int ClientHeight = 570;
constexpr int PortCount = 256;

// Letters become capitals as they are typed or pasted. A letter whose capital the wire cannot
// carry (the micro sign's is Greek) stays as it is rather than going out as "?".
class UpperCaseValidator : public QValidator
{
public:
    using QValidator::QValidator;

    State validate(QString &input, int &) const override
    {
        for (QChar &c : input) {
            const QChar upper = c.toUpper();
            if (upper != c && fromWireText(toWireText(QStringView(&upper, 1))) == upper)
                c = upper;
        }
        return Acceptable;
    }
};

QString withoutLineEnd(const QString &line)
{
    return line.endsWith(u'\r') ? line.chopped(1) : line;
}

} // namespace

SettingsWindow::SettingsWindow(EventGuard &guard, MessagePresenter &presenter)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                           Qt::WindowCloseButtonHint),
      guard_(guard), presenter_(presenter)
{
    setObjectName(QStringLiteral("Form3"));
    setWindowTitle(caption());
    setFont(FormFonts::tahoma());
    setFixedSize(ClientWidth, ClientHeight);

    createPortPanel();
    createSettingsPanel();
    createLogPanel();

    VaComm1 = new SerialLink(guard_, this);
    VaComm1->setObjectName(QStringLiteral("VaComm1"));

    setTabOrder();
    wireEvents();
    FormCreate();
    centreOnScreen(this);
    new FramePacing(this);
}

SettingsWindow::~SettingsWindow()
{
    // The port goes quietly: no handler of this window may run while it is torn down.
    VaComm1->OnOpen = nullptr;
    VaComm1->OnClose = nullptr;
    VaComm1->OnRxFlag = nullptr;
    delete VaComm1;
    VaComm1 = nullptr;
}

QString SettingsWindow::caption()
{
    return QStringLiteral("Configurações da Ethernet via USB/Serial");
}

void SettingsWindow::createPortPanel()
{
    Panel1 = place(new SurfacePanel(this), "Panel1", 0, 0, 344, 62);
    Label1 = label(Panel1, "Label1", QStringLiteral("USB/Serial Port:"), 7, 7, 76, 13);
    ComboBox1 = place(new QComboBox(Panel1), "ComboBox1", 7, 26, 90, 21);
    ComboBox1->setEditable(true);
    // The list is fixed: Enter in its text must not add an entry.
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    Button1 = button(Panel1, "Button1", QStringLiteral("Abrir"), 283, 6, 55, 25, true);
    Button1->setFont(FormFonts::sansSerif());
    Button2 = button(Panel1, "Button2", QStringLiteral("Fechar"), 283, 31, 55, 25, false);
}

void SettingsWindow::createSettingsPanel()
{
    Panel2 = raisedPanel(this, "Panel2", 0, 62, 344, 408);
    QWidget *p = Panel2;
    Label2 = label(p, "Label2", QStringLiteral("Linha de comando:"), 8, 6, 90, 13);
    Edit1 = edit(p, "Edit1", QString(), 8, 25, 189, 21);
    Edit1->setValidator(new UpperCaseValidator(Edit1));
    CheckBox1 = checkBox(p, "CheckBox1", QStringLiteral("Add CR+LF"), 203, 27, 74, 17);
    CheckBox1->setChecked(true);
    CheckBox1->setEnabled(false);
    Button3 = button(p, "Button3", QStringLiteral("Enviar"), 283, 23, 55, 25, false);

    Label3 = label(p, "Label3", QStringLiteral("Endereço IP Local:"), 8, 56, 89, 13);
    MaskEdit1 = edit(p, "MaskEdit1", QStringLiteral("192.168.0.200"), 8, 72, 189, 21);
    Button4 = button(p, "Button4", QStringLiteral("Enviar"), 223, 70, 55, 25, false);
    Button5 = button(p, "Button5", QStringLiteral("Receber"), 283, 70, 55, 25, false);

    Label4 = label(p, "Label4", QStringLiteral("Porta TCP Local:"), 8, 96, 79, 13);
    MaskEdit2 = edit(p, "MaskEdit2", QStringLiteral("2051"), 8, 112, 189, 21);
    Button6 = button(p, "Button6", QStringLiteral("Enviar"), 222, 110, 56, 25, false);
    Button7 = button(p, "Button7", QStringLiteral("Receber"), 283, 110, 55, 25, false);

    Label5 = label(p, "Label5", QStringLiteral("Máscara de Sub-rede"), 8, 136, 102, 13);
    MaskEdit3 = edit(p, "MaskEdit3", QStringLiteral("255.255.255.0"), 8, 152, 189, 21);
    Button8 = button(p, "Button8", QStringLiteral("Enviar"), 223, 150, 55, 25, false);
    Button9 = button(p, "Button9", QStringLiteral("Receber"), 284, 150, 55, 25, false);

    Label6 = label(p, "Label6", QStringLiteral("Gateway: "), 8, 176, 50, 13);
    MaskEdit4 = edit(p, "MaskEdit4", QStringLiteral("0.0.0.0"), 8, 192, 189, 21);
    Button10 = button(p, "Button10", QStringLiteral("Enviar"), 223, 190, 55, 25, false);
    Button11 = button(p, "Button11", QStringLiteral("Receber"), 284, 190, 55, 25, false);

    Label7 = label(p, "Label7", QStringLiteral("DNS:"), 8, 216, 24, 13);
    MaskEdit5 = edit(p, "MaskEdit5", QStringLiteral("0.0.0.0"), 8, 232, 189, 21);
    Button12 = button(p, "Button12", QStringLiteral("Enviar"), 222, 230, 55, 25, false);
    Button13 = button(p, "Button13", QStringLiteral("Receber"), 283, 230, 55, 25, false);

    Label8 = label(p, "Label8", QStringLiteral("MAC Address:"), 8, 256, 68, 13);
    Label8->setEnabled(false);
    MaskEdit6 = edit(p, "MaskEdit6", QStringLiteral("40:D8:55:10:40:00"), 8, 274, 189, 21);
    MaskEdit6->setEnabled(false);
    Button14 = button(p, "Button14", QStringLiteral("Enviar"), 223, 270, 55, 25, false);
    Button15 = button(p, "Button15", QStringLiteral("Receber"), 284, 270, 55, 25, false);

    Button16 = button(p, "Button16", QStringLiteral("Versão do Firmware"), 7, 301, 331, 25, false);
    Button17 = button(p, "Button17", QStringLiteral("Modelo da Placa"), 7, 326, 331, 25, false);
    Button18 = button(p, "Button18", QStringLiteral("Retorna parâmetros ao padrão de fábrica"), 7,
                      351, 331, 25, false);
    Button19 = button(p, "Button19", QStringLiteral("Reinicializa a placa"), 7, 376, 331, 25, false);
}

void SettingsWindow::createLogPanel()
{
    Panel3 = raisedPanel(this, "Panel3", 0, 470, 344, 80);
    Memo1 = place(new TrafficLog(Panel3), "Memo1", 1, 1, 342, 78);
    Button20 = button(Panel3, "Button20", QStringLiteral("Limpar"), 264, 49, 55, 25, true);
    Button20->raise();
    StatusBar1 = place(new QStatusBar(this), "StatusBar1", 0, 550, 344, 20);
    StatusBar1->setSizeGripEnabled(false);
}

void SettingsWindow::setTabOrder()
{
    // Panel by panel, each in its own order.
    const QList<QWidget *> portPanel = {ComboBox1, Button1, Button2};
    const QList<QWidget *> settingsPanel = {MaskEdit1, MaskEdit5, MaskEdit2, MaskEdit3, MaskEdit4,
                                            Button4,   Button5,   Button8,   Button9,   Button10,
                                            Button11,  Button12,  Button13,  Button6,   Button7,
                                            Edit1,     MaskEdit6, Button14,  Button15,  Button16,
                                            Button17,  Button3,   CheckBox1, Button18,  Button19};
    const QList<QWidget *> logPanel = {Memo1, Button20};
    const QList<QWidget *> chain = portPanel + settingsPanel + logPanel;
    for (qsizetype i = 0; i + 1 < chain.size(); ++i)
        QWidget::setTabOrder(chain[i], chain[i + 1]);
}

void SettingsWindow::wireEvents()
{
    using Handler = void (SettingsWindow::*)();
    const std::pair<QPushButton *, Handler> buttons[] = {
        {Button1, &SettingsWindow::Button1Click},   {Button2, &SettingsWindow::Button2Click},
        {Button3, &SettingsWindow::Button3Click},   {Button4, &SettingsWindow::Button4Click},
        {Button5, &SettingsWindow::Button5Click},   {Button6, &SettingsWindow::Button6Click},
        {Button7, &SettingsWindow::Button7Click},   {Button8, &SettingsWindow::Button8Click},
        {Button9, &SettingsWindow::Button9Click},   {Button10, &SettingsWindow::Button10Click},
        {Button11, &SettingsWindow::Button11Click}, {Button12, &SettingsWindow::Button12Click},
        {Button13, &SettingsWindow::Button13Click}, {Button14, &SettingsWindow::Button14Click},
        {Button15, &SettingsWindow::Button15Click}, {Button16, &SettingsWindow::Button16Click},
        {Button17, &SettingsWindow::Button17Click}, {Button18, &SettingsWindow::Button18Click},
        {Button19, &SettingsWindow::Button19Click}, {Button20, &SettingsWindow::Button20Click},
    };
    for (const auto &[control, member] : buttons) {
        const Handler handler = member; // a structured binding cannot be captured before clang 16
        connect(control, &QPushButton::clicked, this,
                [this, handler] { guard_.run([this, handler] { (this->*handler)(); }); });
    }

    Memo1->OnDblClick = [this] { guard_.run([this] { Memo1DblClick(); }); };
    Panel1->OnDblClick = [this](Qt::KeyboardModifiers modifiers) {
        guard_.run([this, modifiers] {
            inputModifiers_ = modifiers;
            const auto done = qScopeGuard([this] { inputModifiers_.reset(); });
            Panel1DblClick();
        });
    };

    // The link raises its events from inside its own guarded entry points.
    VaComm1->OnOpen = [this] { VaComm1Open(); };
    VaComm1->OnClose = [this] { VaComm1Close(); };
    VaComm1->OnRxFlag = [this] { VaComm1RxFlag(); };
}

void SettingsWindow::FormCreate()
{
    ComboBox1->clear();
    for (int n = 1; n <= PortCount; ++n) {
        ComboBox1->addItem(QStringLiteral("COM%1").arg(n));
        ComboBox1->setItemData(n - 1, ComPorts::devicePath(n), Qt::ToolTipRole);
    }
    ComboBox1->setCurrentIndex(0);
}

bool SettingsWindow::KeyIsDown(int Key) const
{
    // The state that came with the event being handled, as it was when the event was generated;
    // outside one, the state as of the last input event the application has taken up.
    const Qt::KeyboardModifiers held =
        inputModifiers_ ? *inputModifiers_ : QGuiApplication::keyboardModifiers();
    switch (Key) {
    case VK_SHIFT:
        return held.testFlag(Qt::ShiftModifier);
    case VK_CONTROL:
        return held.testFlag(Qt::ControlModifier);
    case VK_MENU:
        return held.testFlag(Qt::AltModifier);
    default:
        return false;
    }
}

// --- Port states --------------------------------------------------------------------------------

void SettingsWindow::applyPortOpenState()
{
    Button1->setEnabled(false);
    QPushButton *const linked[] = {Button2,  Button3,  Button4,  Button5,  Button6,  Button7,
                                   Button8,  Button9,  Button10, Button11, Button12, Button13,
                                   Button15, Button16, Button17, Button18, Button19};
    for (QPushButton *control : linked)
        control->setEnabled(true);
}

void SettingsWindow::applyPortClosedState()
{
    Button1->setEnabled(true);
    QPushButton *const linked[] = {Button2,  Button3,  Button4,  Button5,  Button6,  Button7,
                                   Button8,  Button9,  Button10, Button11, Button12, Button13,
                                   Button15, Button16, Button17, Button18, Button19};
    for (QPushButton *control : linked)
        control->setEnabled(false);
    setMacEditing(false);
}

void SettingsWindow::setMacEditing(bool enabled)
{
    Label8->setEnabled(enabled);
    MaskEdit6->setEnabled(enabled);
    Button14->setEnabled(enabled);
}

// --- The serial port ----------------------------------------------------------------------------

int SettingsWindow::selectedPortNumber() const
{
    int position = ComboBox1->currentIndex();
    // Typed text counts only when it names an entry; anything else selects none of them.
    if (position < 0 || ComboBox1->currentText() != ComboBox1->itemText(position))
        position = ComboBox1->findText(ComboBox1->currentText(), Qt::MatchFixedString);
    return position + 1;
}

void SettingsWindow::Button1Click()
{
    try {
        VaComm1->open(selectedPortNumber());
    } catch (const std::exception &) {
        showErrorBox(presenter_, QStringLiteral("Não foi possível abrir a porta serial."));
    }
}

void SettingsWindow::Button2Click()
{
    try {
        VaComm1->close();
    } catch (const std::exception &) {
        // A failing close has nothing left to tell the user.
    }
}

void SettingsWindow::VaComm1Open()
{
    applyPortOpenState();
}

void SettingsWindow::VaComm1Close()
{
    applyPortClosedState();
}

void SettingsWindow::VaComm1RxFlag()
{
    const QStringList lines = LineFraming::replyLines(fromWireText(VaComm1->readCompleteLines()));
    if (lines.isEmpty())
        return;
    // The CR that ends a reply is not shown: it would only add an empty line after each one.
    QStringList shown;
    for (const QString &line : lines)
        shown.append(TrafficLog::RxPrefix + withoutLineEnd(line));
    Memo1->addLines(shown);
    for (const QString &line : lines)
        handleReplyLine(line);
}

// --- Commands to the board ----------------------------------------------------------------------

QLineEdit *SettingsWindow::settingsField(int number) const
{
    QLineEdit *const fields[] = {MaskEdit1, MaskEdit2, MaskEdit3, MaskEdit4, MaskEdit5, MaskEdit6};
    return number >= 1 && number <= 6 ? fields[number - 1] : nullptr;
}

void SettingsWindow::handleReplyLine(const QString &line)
{
    const auto update = Protocol::fieldUpdateFor(line);
    if (!update)
        return;
    // Also into a disabled field: the MAC address shows even while its editing is locked.
    settingsField(update->field)->setText(update->value);
}

void SettingsWindow::sendCommand(const QString &command)
{
    // Logged before the send, so a failing send still shows what was attempted.
    Memo1->addLine(TrafficLog::TxPrefix + command);
    VaComm1->send(toWireText(command + Protocol::LineEnd));
}

void SettingsWindow::Button3Click()
{
    sendCommand(Edit1->text());
}

void SettingsWindow::Button4Click()
{
    sendCommand(Protocol::setCommand(Protocol::LocalIp, MaskEdit1->text()));
}
void SettingsWindow::Button5Click()
{
    sendCommand(Protocol::LocalIp);
}
void SettingsWindow::Button6Click()
{
    sendCommand(Protocol::setCommand(Protocol::LocalPort, MaskEdit2->text()));
}
void SettingsWindow::Button7Click()
{
    sendCommand(Protocol::LocalPort);
}
void SettingsWindow::Button8Click()
{
    sendCommand(Protocol::setCommand(Protocol::SubnetMask, MaskEdit3->text()));
}
void SettingsWindow::Button9Click()
{
    sendCommand(Protocol::SubnetMask);
}
void SettingsWindow::Button10Click()
{
    sendCommand(Protocol::setCommand(Protocol::Gateway, MaskEdit4->text()));
}
void SettingsWindow::Button11Click()
{
    sendCommand(Protocol::Gateway);
}
void SettingsWindow::Button12Click()
{
    sendCommand(Protocol::setCommand(Protocol::DnsServer, MaskEdit5->text()));
}
void SettingsWindow::Button13Click()
{
    sendCommand(Protocol::DnsServer);
}
void SettingsWindow::Button14Click()
{
    sendCommand(Protocol::setCommand(Protocol::MacAddress, MaskEdit6->text()));
}
void SettingsWindow::Button15Click()
{
    sendCommand(Protocol::MacAddress);
}
void SettingsWindow::Button16Click()
{
    sendCommand(Protocol::FirmwareVersion);
}
void SettingsWindow::Button17Click()
{
    sendCommand(Protocol::BoardModel);
}
void SettingsWindow::Button18Click()
{
    sendCommand(Protocol::FactoryReset);
}
void SettingsWindow::Button19Click()
{
    sendCommand(Protocol::Restart);
}

// --- Log and gesture ----------------------------------------------------------------------------

void SettingsWindow::Button20Click()
{
    Memo1->clear();
}

void SettingsWindow::Memo1DblClick()
{
    Memo1->clear();
}

void SettingsWindow::Panel1DblClick()
{
    if (!KeyIsDown(UnlockFirstKey))
        return;
    if (!KeyIsDown(UnlockSecondKey))
        return;
    setMacEditing(Button2->isEnabled() && !Label8->isEnabled());
}
