#include "settings/settings_window.h"

#include "core/guarded_connection.h"
#include "log/frame_pacing.h"
#include "log/traffic_log.h"
#include "protocol/network_settings_protocol.h"
#include "protocol/wire_text.h"
#include "serial/com_ports.h"
#include "serial/serial_link.h"
#include "settings/settings_layout.h"
#include "widgets/accessible_names.h"
#include "widgets/accessible_roles.h"
#include "widgets/command_history.h"
#include "widgets/failure_policy.h"
#include "widgets/form_controls.h"
#include "widgets/form_fonts.h"
#include "widgets/labelled_combo_box.h"
#include "widgets/menu_letters.h"
#include "widgets/report_modality.h"
#include "widgets/surface_panel.h"
#include "widgets/window_placement.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QValidator>

#include <algorithm>

namespace Protocol = NetworkSettingsProtocol;

using namespace FormControls;

namespace {

// The panels stand one under the other across the window; the settings panel is as high as its
// settings and commands need.
constexpr int ClientWidth = 344;
constexpr int PortPanelHeight = 62;
constexpr int LogPanelHeight = 80;
constexpr int StatusBarHeight = 20;

int logPanelTop()
{
    return PortPanelHeight + SettingsLayout::settingsPanelHeight();
}

int clientHeight()
{
    return logPanelTop() + LogPanelHeight + StatusBarHeight;
}
constexpr int PortCount = 256;

const QString OpenFailedText = QStringLiteral("Não foi possível abrir a porta serial.");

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

QPushButton *placedButton(QWidget *parent, const SettingsLayout::Placed &at, const QString &caption)
{
    const QRect &r = at.bounds;
    return button(parent, at.name.constData(), caption, r.x(), r.y(), r.width(), r.height(), false);
}

// A setting or command the layout has no place for would be a window without its control, in
// every build: it stops the program at its first window rather than going unnoticed.
template <typename Place> const Place &placeOf(const Place *place, const QString &code)
{
    if (!place)
        qFatal("SettingsWindow: %s has no place in the layout", qPrintable(code));
    return *place;
}

Qt::KeyboardModifier modifierOf(Qt::Key key)
{
    switch (key) {
    case Qt::Key_Shift:
        return Qt::ShiftModifier;
    case Qt::Key_Control:
        return Qt::ControlModifier;
    case Qt::Key_Alt:
        return Qt::AltModifier;
    case Qt::Key_Meta:
        return Qt::MetaModifier;
    default:
        return Qt::NoModifier;
    }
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
    // A window of its own, not a part of another (as a plain widget would be taken for).
    AccessibleRoles::setRole(this, QAccessible::Window);
    setFont(FormFonts::tahoma());
    setFixedSize(ClientWidth, clientHeight());

    createPortPanel();
    const QList<TabStop> settingsPanelTabs = createSettingsPanel();
    createLogPanel();
    chainTabOrder(settingsPanelTabs);

    link_ = new SerialLink(guard_, this);
    link_->setObjectName(QStringLiteral("VaComm1"));

    connectControls();
    connectLink();
    fillPortList();
    applyPortClosedState();
    centreOnScreen(this);
    new FramePacing(this);
}

// The link goes with the window, quietly: its destructor raises no event, and every connection
// to this window ends with it.
SettingsWindow::~SettingsWindow() = default;

QString SettingsWindow::caption()
{
    return QStringLiteral("Configurações da Ethernet via USB/Serial");
}

// --- Building -----------------------------------------------------------------------------------

void SettingsWindow::createPortPanel()
{
    portPanel_ = place(new SurfacePanel(this), "Panel1", 0, 0, ClientWidth, PortPanelHeight);
    QLabel *portLabel =
        label(portPanel_, "Label1", QStringLiteral("USB/Serial Port:"), 7, 7, 76, 13);
    portList_ = place(new LabelledComboBox(portPanel_), "ComboBox1", 7, 26, 90, 21);
    portList_->setEditable(true);
    takeAnyLength(portList_->lineEdit());
    // The list hands the keys it has the focus for straight to its edit, past the edit's filters.
    MenuLetters::typeNoMenuLetters(portList_);
    AccessibleNames::labelField(portLabel, portList_);
    // The list is fixed: Enter in its text must not add an entry.
    portList_->setInsertPolicy(QComboBox::NoInsert);
    openButton_ = button(portPanel_, "Button1", QStringLiteral("Abrir"), 283, 6, 55, 25, true);
    openButton_->setFont(FormFonts::sansSerif());
    closeButton_ = button(portPanel_, "Button2", QStringLiteral("Fechar"), 283, 31, 55, 25, false);
    // A board that keeps failing can always be cut off, whatever reports stand.
    ReportModality::keepUsable(closeButton_);
    fitCaptions(portPanel_);
}

QList<SettingsWindow::TabStop> SettingsWindow::createSettingsPanel()
{
    settingsPanel_ = raisedPanel(this, "Panel2", 0, PortPanelHeight, ClientWidth,
                                 SettingsLayout::settingsPanelHeight());
    QWidget *p = settingsPanel_;
    QLabel *commandLabel = label(p, "Label2", QStringLiteral("Linha de comando:"), 8, 6, 90, 13);
    commandLine_ = edit(p, "Edit1", QString(), 8, 25, 189, 21);
    commandLine_->setValidator(new UpperCaseValidator(commandLine_));
    commandHistory_ = new CommandLineHistory(commandLine_, SerialLink::OutputQueueSize -
                                                               Protocol::LineEnd.size());
    AccessibleNames::labelField(commandLabel, commandLine_);
    // Only shows how the raw line goes out; nothing ever changes it.
    auto *lineEnd = checkBox(p, "CheckBox1", QStringLiteral("Add CR+LF"), 203, 27, 74, 17);
    lineEnd->setChecked(true);
    lineEnd->setEnabled(false);
    sendLineButton_ = button(p, "Button3", QStringLiteral("Enviar"), 283, 23, 55, 25, false);
    AccessibleNames::nameActingOn(sendLineButton_, commandLabel->text());

    QList<TabStop> tabs = {{15, commandLine_}, {21, sendLineButton_}, {22, lineEnd}};
    createSettingRows(tabs);
    createCommandButtons(tabs);
    fitCaptions(settingsPanel_);
    return tabs;
}

void SettingsWindow::createSettingRows(QList<TabStop> &tabs)
{
    for (const Protocol::Setting &setting : Protocol::settings()) {
        const SettingsLayout::SettingRow &at =
            placeOf(SettingsLayout::settingRow(setting.code), setting.code);
        QWidget *p = settingsPanel_;
        const QRect &l = at.label.bounds;
        const QRect &f = at.field.bounds;
        SettingRow row{
            setting.code,
            Protocol::fieldOf(setting),
            setting.guarded,
            label(p, at.label.name.constData(), setting.label, l.x(), l.y(), l.width(), l.height()),
            edit(p, at.field.name.constData(), setting.defaultText, f.x(), f.y(), f.width(),
                 f.height()),
            placedButton(p, at.setButton, QStringLiteral("Enviar")),
            placedButton(p, at.queryButton, QStringLiteral("Receber"))};
        AccessibleNames::labelField(row.label, row.edit);
        AccessibleNames::nameActingOn(row.setButton, setting.label);
        AccessibleNames::nameActingOn(row.queryButton, setting.label);
        tabs << TabStop{at.field.tab, row.edit} << TabStop{at.setButton.tab, row.setButton}
             << TabStop{at.queryButton.tab, row.queryButton};
        rows_.push_back(row);
    }
}

void SettingsWindow::createCommandButtons(QList<TabStop> &tabs)
{
    for (const Protocol::Command &command : Protocol::commands()) {
        const SettingsLayout::CommandButton &at =
            placeOf(SettingsLayout::commandButton(command.code), command.code);
        QPushButton *control = placedButton(settingsPanel_, at.button, command.caption);
        tabs.append({at.button.tab, control});
        commandButtons_.append({command.code, control});
    }
}

void SettingsWindow::createLogPanel()
{
    QFrame *panel = raisedPanel(this, "Panel3", 0, logPanelTop(), ClientWidth, LogPanelHeight);
    log_ = place(new TrafficLog(panel), "Memo1", 1, 1, 342, 78);
    // A log that cannot be saved says so in the program's own boxes.
    log_->setPresenter(&presenter_);
    const QString logName = AccessibleNames::nameTrafficLog(log_);
    clearLogButton_ = button(panel, "Button20", QStringLiteral("Limpar"), 264, 49, 55, 25, true);
    clearLogButton_->raise();
    AccessibleNames::nameActingOn(clearLogButton_, logName);
    auto *statusBar = place(new QStatusBar(this), "StatusBar1", 0, logPanelTop() + LogPanelHeight,
                            ClientWidth, StatusBarHeight);
    statusBar->setSizeGripEnabled(false);
}

void SettingsWindow::chainTabOrder(QList<TabStop> settingsPanelTabs)
{
    // Panel by panel, each in its own order.
    std::stable_sort(settingsPanelTabs.begin(), settingsPanelTabs.end(),
                     [](const TabStop &a, const TabStop &b) { return a.first < b.first; });
    QList<QWidget *> widgets = {portList_, openButton_, closeButton_};
    for (const auto &[tab, widget] : settingsPanelTabs)
        widgets.append(widget);
    widgets << log_ << clearLogButton_;
    for (qsizetype i = 0; i + 1 < widgets.size(); ++i)
        QWidget::setTabOrder(widgets[i], widgets[i + 1]);
}

void SettingsWindow::connectControls()
{
    const auto connectClick = [this](QPushButton *control, auto handler) {
        connectGuarded(guard_, control, &QPushButton::clicked, this, std::move(handler));
    };
    connectClick(openButton_, [this] { openPort(); });
    connectClick(closeButton_, [this] { closePort(); });
    connectClick(sendLineButton_, [this] {
        commandHistory_->sent(commandLine_->text());
        sendCommand(commandLine_->text());
    });
    for (const SettingRow &row : rows_) {
        connectClick(row.setButton, [this, code = row.code, edit = row.edit] {
            sendCommand(Protocol::setCommand(code, edit->text()));
        });
        connectClick(row.queryButton, [this, code = row.code] { sendCommand(code); });
    }
    for (const auto &[code, control] : commandButtons_)
        connectClick(control, [this, code = code] { sendCommand(code); });
    connectClick(clearLogButton_, [this] { log_->clear(); });
    log_->onDoubleClick = [this] { guard_.run([this] { log_->clear(); }); };
    connectGuarded(guard_, portPanel_, &SurfacePanel::surfaceDoubleClicked, this,
                   [this](Qt::KeyboardModifiers modifiers) { unlockGesture(modifiers); });
}

void SettingsWindow::connectLink()
{
    // The link raises its events from inside its own calls and guarded entry points, and none
    // while it is destroyed.
    link_->onOpened = [this] { applyPortOpenState(); };
    link_->onClosed = [this] { applyPortClosedState(); };
    link_->onLines = [this](const QList<QByteArray> &lines, const QList<bool> &restOfCut) {
        takeReceivedLines(lines, restOfCut);
    };
}

void SettingsWindow::fillPortList()
{
    portList_->clear();
    // All entries in one insertion: one by one, each would be announced to the list on its own.
    const QStringList paths = ComPorts::devicePaths(PortCount);
    QList<QStandardItem *> entries;
    entries.reserve(PortCount);
    for (int n = 1; n <= PortCount; ++n) {
        auto *entry = new QStandardItem(ComPorts::portName(n));
        entry->setToolTip(paths.at(n - 1));
        entries.append(entry);
    }
    qobject_cast<QStandardItemModel *>(portList_->model())
        ->invisibleRootItem()
        ->appendRows(entries);
    portList_->setCurrentIndex(0);
}

// --- Port states --------------------------------------------------------------------------------

QList<QPushButton *> SettingsWindow::portControls() const
{
    // Everything that talks to the board, but the guarded settings' "Enviar".
    QList<QPushButton *> controls = {closeButton_, sendLineButton_};
    for (const SettingRow &row : rows_) {
        if (!row.guarded)
            controls.append(row.setButton);
        controls.append(row.queryButton);
    }
    for (const auto &[code, control] : commandButtons_)
        controls.append(control);
    return controls;
}

QList<QWidget *> SettingsWindow::guardedControls() const
{
    QList<QWidget *> controls;
    for (const SettingRow &row : rows_) {
        if (row.guarded)
            controls << row.label << row.edit << row.setButton;
    }
    return controls;
}

void SettingsWindow::applyPortOpenState()
{
    openButton_->setEnabled(false);
    for (QPushButton *control : portControls())
        control->setEnabled(true);
}

void SettingsWindow::applyPortClosedState()
{
    openButton_->setEnabled(true);
    for (QPushButton *control : portControls())
        control->setEnabled(false);
    setGuardedEditing(false);
}

void SettingsWindow::setGuardedEditing(bool enabled)
{
    for (QWidget *control : guardedControls())
        control->setEnabled(enabled);
}

bool SettingsWindow::isKeyDown(Qt::Key key) const
{
    // The state that came with the event being handled, as it was when the event was generated;
    // outside one, the state as of the last input event the application has taken up.
    const Qt::KeyboardModifiers held =
        inputModifiers_ ? *inputModifiers_ : QGuiApplication::keyboardModifiers();
    const Qt::KeyboardModifier modifier = modifierOf(key);
    return modifier != Qt::NoModifier && held.testFlag(modifier);
}

void SettingsWindow::unlockGesture(Qt::KeyboardModifiers modifiers)
{
    inputModifiers_ = modifiers;
    const auto done = qScopeGuard([this] { inputModifiers_.reset(); });
    for (const Qt::Key key : UnlockKeys) {
        if (!isKeyDown(key))
            return;
    }
    // Toggles while the port is open; while it is closed, the guarded controls stay locked.
    const QList<QWidget *> guarded = guardedControls();
    const bool locked = !guarded.isEmpty() && !guarded.first()->isEnabled();
    setGuardedEditing(closeButton_->isEnabled() && locked);
}

// --- The serial port ----------------------------------------------------------------------------

int SettingsWindow::selectedPortNumber() const
{
    int position = portList_->currentIndex();
    // Typed text counts only when it names an entry; anything else selects none of them.
    if (position < 0 || portList_->currentText() != portList_->itemText(position))
        position = portList_->findText(portList_->currentText(), Qt::MatchFixedString);
    return position + 1;
}

void SettingsWindow::openPort()
{
    FailurePolicy::openOrShowErrorBox(presenter_, OpenFailedText,
                                      [this] { link_->open(selectedPortNumber()); });
}

void SettingsWindow::closePort()
{
    FailurePolicy::closeQuietly([this] { link_->close(); });
}

void SettingsWindow::takeReceivedLines(const QList<QByteArray> &received,
                                       const QList<bool> &restOfCut)
{
    QStringList lines;
    for (const QByteArray &bytes : received)
        lines.append(Protocol::replyLine(fromWireText(bytes)));
    // The CR that ends a reply is not shown: it would only add an empty line after each one.
    QStringList shown;
    for (const QString &line : lines)
        shown.append(TrafficLog::RxPrefix + withoutLineEnd(line));
    log_->addLines(shown);
    // The rest of a cut line is text, never a reply: its first two bytes are wherever the cut
    // fell, not a code the board sent.
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (!restOfCut.value(i))
            handleReplyLine(lines.at(i));
    }
}

// --- Commands to the board ----------------------------------------------------------------------

QLineEdit *SettingsWindow::editForField(int field) const
{
    for (const SettingRow &row : rows_) {
        if (row.field == field)
            return row.edit;
    }
    return nullptr;
}

void SettingsWindow::handleReplyLine(const QString &line)
{
    const auto update = Protocol::fieldUpdateFor(line);
    if (!update)
        return;
    // Also into a disabled field: the MAC address shows even while its editing is locked.
    if (QLineEdit *edit = editForField(update->field))
        edit->setText(update->value);
}

void SettingsWindow::sendCommand(const QString &command)
{
    // Logged before the send, so a failing send still shows what was attempted.
    log_->addLine(TrafficLog::TxPrefix + command);
    link_->send(toWireText(command + Protocol::LineEnd));
}
