// What a screen reader is told about the windows' controls, read from the accessibility
// interfaces the toolkit hands to it: every field named by its label and related to it, the log
// by its purpose, the port list as the port list, each "Enviar" and "Receber" with what it acts
// on, the radio groups by their captions; the visible captions as they were.
#include "app/about_dialog.h"
#include "app/application.h"
#include "console/console_window.h"
#include "console/parameter_layout.h"
#include "protocol/board_protocol.h"
#include "protocol/network_settings_protocol.h"
#include "settings/settings_layout.h"
#include "settings/settings_window.h"
#include "tests/support/recording_presenter.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Callers can use the result unchecked: a missing interface ends the whole test program with the
// control's name. The interface belongs to Qt's accessibility cache, so nobody here deletes it.
QAccessibleInterface *accessible(QObject *control)
{
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(control);
    if (!face)
        qFatal("no accessible interface for %s", qPrintable(control->objectName()));
    return face;
}

// The name as assistive technology gets it, which may come from an explicit accessible name, a
// buddy label or the control's own text.
QString nameOf(QObject *control)
{
    return accessible(control)->text(QAccessible::Name);
}

// The labels the accessibility tree says label the control.
QStringList labelsOf(QObject *control)
{
    // Gathers object names rather than texts, so a comparison with a one-entry list also fails
    // when a second label claims the control.
    QStringList labels;
    const auto relations = accessible(control)->relations(QAccessible::Label);
    for (const auto &[other, relation] : relations)
        labels << other->object()->objectName();
    return labels;
}

// A whole application with both windows on screen. Each test makes its own and loses it at the end
// of the slot, so a changed selection or log text does not reach the next test.
struct Windows
{
    Windows()
    {
        // Must come before console() and settings() are used, since the loop below shows the
        // windows this call creates.
        app.createWindows();
        for (QWidget *window : {console(), settings()}) {
            window->show();
            QVERIFY(QTest::qWaitForWindowExposed(window));
        }
    }
    QWidget *console() const { return app.consoleWindow(); }
    QWidget *settings() const { return app.settingsWindow(); }
    QWidget *window(const QString &name) const
    {
        // Any name other than "console" means the settings window.
        return name == u"console" ? console() : settings();
    }

    // Finds a descendant by name and type together: a widget with the right name but another class
    // counts as missing and ends the program. The default, QWidget, accepts any widget. The window
    // itself is never found this way, only what is inside it.
    template <typename Control = QWidget>
    Control *find(const QString &window, const QString &name) const
    {
        // The this-> is needed because the parameter called window hides the member function of
        // that name.
        auto *control = this->window(window)->findChild<Control *>(name);
        if (!control)
            qFatal("no %s in the %s window", qPrintable(name), qPrintable(window));
        return control;
    }

    // Declared before the application, which is given its address: members are built in order and
    // destroyed in reverse, so the presenter outlives its user.
    RecordingPresenter presenter;
    Application app{&presenter};
};

} // namespace

class AccessibleNamesTest : public QObject
{
    Q_OBJECT

private slots:
    void fieldsByTheirLabels_data();
    void fieldsByTheirLabels();
    void portListIsNotItsValue();
    void trafficLogs_data();
    void trafficLogs();
    void parameterButtons();
    void settingButtons();
    void radioGroupsByTheirCaptions();
    void statusBarSaysItsText();
    void windowsAndPanelsByWhatTheyAre_data();
    void windowsAndPanelsByWhatTheyAre();
    void noControlGoesNameless_data();
    void noControlGoesNameless();
};

// The label column holds the object name of the QLabel, the name column the text a screen reader
// should speak.
void AccessibleNamesTest::fieldsByTheirLabels_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("name");
    QTest::newRow("console address")
        << u"console"_s << u"MaskEdit1"_s << u"lblPortaSerial"_s << u"Endereço IP"_s;
    QTest::newRow("console port") << u"console"_s << u"MaskEdit2"_s << u"lblTaxaDados"_s
                                  << u"Porta TCP"_s;
    QTest::newRow("console command line")
        << u"console"_s << u"Edit1"_s << u"lbl4"_s << u"Linha de comando"_s;
    QTest::newRow("port list") << u"settings"_s << u"ComboBox1"_s << u"Label1"_s
                               << u"USB/Serial Port"_s;
    QTest::newRow("settings command line")
        << u"settings"_s << u"Edit1"_s << u"Label2"_s << u"Linha de comando"_s;
    // Every setting's field, from the settings table.
    for (const NetworkSettingsProtocol::Setting &setting : NetworkSettingsProtocol::settings()) {
        // Joins two tables by the setting's code: the protocol's gives the label text, the
        // layout's gives the widget names.
        const SettingsLayout::SettingRow *at = SettingsLayout::settingRow(setting.code);
        QVERIFY(at);
        // Trimming comes first, or a trailing space would hide the colon. A label written
        // "Gateway: " would thus be expected as "Gateway"; only one colon is dropped.
        QString name = setting.label.trimmed();
        if (name.endsWith(u':'))
            name.chop(1);
        // The field's object name serves as the row's tag, so a failure points at the widget.
        QTest::newRow(at->field.name.constData())
            << u"settings"_s << QString::fromLatin1(at->field.name)
            << QString::fromLatin1(at->label.name) << name;
    }
}

void AccessibleNamesTest::fieldsByTheirLabels()
{
    QFETCH(QString, window);
    QFETCH(QString, field);
    QFETCH(QString, label);
    QFETCH(QString, name);
    Windows w;
    QWidget *control = w.find(window, field);
    QCOMPARE(nameOf(control), name);
    QCOMPARE(labelsOf(control), QStringList{label});
    // The buddy is the link between the widgets from which Qt can derive both the name and the
    // relation; checking it too shows that the label really points at this field.
    QCOMPARE(w.find<QLabel>(window, label)->buddy(), control);
}

// Name and value are read before and after a change of selection: only the value may follow it.
void AccessibleNamesTest::portListIsNotItsValue()
{
    Windows w;
    auto *list = w.find<QComboBox>(u"settings"_s, u"ComboBox1"_s);
    QAccessibleInterface *face = accessible(list);
    QCOMPARE(face->role(), QAccessible::ComboBox);
    QCOMPARE(face->text(QAccessible::Name), u"USB/Serial Port"_s);
    QCOMPARE(face->text(QAccessible::Value), u"COM1"_s);
    // Indexes count from 0, so with COM1 at index 0, index 4 is COM5.
    list->setCurrentIndex(4);
    QCOMPARE(face->text(QAccessible::Name), u"USB/Serial Port"_s);
    QCOMPARE(face->text(QAccessible::Value), u"COM5"_s);
    // Its entries and its edit are still there to a screen reader, under it.
    QCOMPARE(face->childCount(), 2);
    // The order of the children is fixed: the list of entries first, the edit second.
    // indexOfChild() has to agree with child(), since a client may walk the tree in either
    // direction.
    QAccessibleInterface *entries = face->child(0);
    QVERIFY(entries);
    QCOMPARE(entries->object(), list->view());
    QCOMPARE(face->indexOfChild(entries), 0);
    QCOMPARE(face->child(1)->object(), list->lineEdit());
    // This action is how assistive technology opens the list without a mouse or keyboard.
    QVERIFY(face->actionInterface()->actionNames().contains(
        QAccessibleActionInterface::showMenuAction()));
}

void AccessibleNamesTest::trafficLogs_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("clearButton");
    QTest::newRow("console") << u"console"_s << u"Button26"_s;
    QTest::newRow("settings") << u"settings"_s << u"Button20"_s;
}

void AccessibleNamesTest::trafficLogs()
{
    QFETCH(QString, window);
    QFETCH(QString, clearButton);
    Windows w;
    auto *log = w.find<QPlainTextEdit>(window, u"Memo1"_s);
    // The log gets some content first, so that a name taken from the content would show up as
    // wrong. The text has only "[Rx]" in it, so the "[Tx]" looked for below can come only from the
    // description.
    log->setPlainText(u"[Rx] 2;1;1;"_s);
    QAccessibleInterface *face = accessible(log);
    QCOMPARE(face->role(), QAccessible::EditableText);
    QCOMPARE(face->text(QAccessible::Name), u"Registro de tráfego"_s); // not its content
    QVERIFY(face->text(QAccessible::Description).contains(u"[Tx]"_s));
    auto *clear = w.find<QPushButton>(window, clearButton);
    QCOMPARE(nameOf(clear), u"Limpar Registro de tráfego"_s);
    // The longer name is for the screen reader alone; the visible caption stays short.
    QCOMPARE(clear->text(), u"Limpar"_s);
}

void AccessibleNamesTest::parameterButtons()
{
    Windows w;
    const auto parameters = BoardProtocol::parameters();
    // The row number ties a parameter in the protocol's table to its two buttons, whose object
    // names the layout derives from it.
    for (std::size_t row = 0; row < parameters.size(); ++row) {
        const QString caption = parameters[row].caption.trimmed();
        auto *write = w.find<QPushButton>(u"console"_s, ParameterLayout::writeButtonName(int(row)));
        auto *read = w.find<QPushButton>(u"console"_s, ParameterLayout::readButtonName(int(row)));
        QCOMPARE(nameOf(write), u"Enviar "_s + caption);
        QCOMPARE(nameOf(read), u"Receber "_s + caption);
        // All rows show the same two captions, so the accessible name is what tells one row's
        // buttons from another's.
        QCOMPARE(write->text(), u"Enviar"_s);
        QCOMPARE(read->text(), u"Receber"_s);
    }
    // Written out rather than built from the table: a wrong caption there would change both sides
    // of the loop's comparisons and pass unseen.
    QCOMPARE(nameOf(w.find(u"console"_s, u"Button4"_s)),
             u"Enviar Estado dos Relés na Energização - Endereço lógico #52"_s);
    QCOMPARE(nameOf(w.find(u"console"_s, u"Button9"_s)),
             u"Receber Estado do relé - Endereço lógico #1"_s);
    auto *sendLine = w.find<QPushButton>(u"console"_s, u"Button3"_s);
    QCOMPARE(nameOf(sendLine), u"Enviar Linha de comando"_s);
    QCOMPARE(sendLine->text(), u"Enviar"_s);
}

void AccessibleNamesTest::settingButtons()
{
    Windows w;
    for (const NetworkSettingsProtocol::Setting &setting : NetworkSettingsProtocol::settings()) {
        const SettingsLayout::SettingRow *at = SettingsLayout::settingRow(setting.code);
        QVERIFY(at);
        // The same trimming as for the fields, so a setting's field and its two buttons are spoken
        // with the same words.
        QString subject = setting.label.trimmed();
        if (subject.endsWith(u':'))
            subject.chop(1);
        auto *set = w.find<QPushButton>(u"settings"_s, QString::fromLatin1(at->setButton.name));
        auto *query = w.find<QPushButton>(u"settings"_s, QString::fromLatin1(at->queryButton.name));
        QCOMPARE(nameOf(set), u"Enviar "_s + subject);
        QCOMPARE(nameOf(query), u"Receber "_s + subject);
        QCOMPARE(set->text(), u"Enviar"_s);
        QCOMPARE(query->text(), u"Receber"_s);
    }
    // Literal samples again, independent of the settings table. Button3 belongs to the command
    // line, which has no row in that table.
    QCOMPARE(nameOf(w.find(u"settings"_s, u"Button6"_s)), u"Enviar Porta TCP Local"_s);
    QCOMPARE(nameOf(w.find(u"settings"_s, u"Button11"_s)), u"Receber Gateway"_s);
    QCOMPARE(nameOf(w.find(u"settings"_s, u"Button15"_s)), u"Receber MAC Address"_s);
    QCOMPARE(nameOf(w.find(u"settings"_s, u"Button3"_s)), u"Enviar Linha de comando"_s);
}

void AccessibleNamesTest::radioGroupsByTheirCaptions()
{
    Windows w;
    const auto parameters = BoardProtocol::parameters();
    for (std::size_t row = 0; row < parameters.size(); ++row) {
        auto *group = w.find<QGroupBox>(u"console"_s, ParameterLayout::groupName(int(row)));
        QAccessibleInterface *face = accessible(group);
        QCOMPARE(face->role(), QAccessible::Grouping);
        // Both sides are trimmed, so blanks padding a caption do not matter here.
        QCOMPARE(face->text(QAccessible::Name).trimmed(), parameters[row].caption.trimmed());
        // Its items are under it, each by its own text.
        const QList<QRadioButton *> items = group->findChildren<QRadioButton *>();
        // The count comes first because the loop looks only at buttons that exist and would not
        // notice a missing one.
        QCOMPARE(items.size(), parameters[row].items.size());
        for (QRadioButton *item : items) {
            // The parent in the accessibility tree must be the group itself, so that a screen
            // reader can announce the caption along with the item.
            QCOMPARE(accessible(item)->parent()->object(), group);
            QVERIFY(parameters[row].items.contains(nameOf(item)));
        }
    }
}

void AccessibleNamesTest::statusBarSaysItsText()
{
    // The toolkit names a status bar by its message: the status texts reach a screen reader.
    Windows w;
    auto *bar = w.find<QStatusBar>(u"console"_s, u"StatusBar1"_s);
    QCOMPARE(accessible(bar)->role(), QAccessible::StatusBar);
    bar->showMessage(u"Socket connected..."_s);
    QCOMPARE(nameOf(bar), u"Socket connected..."_s);
    bar->clearMessage();
    // Once cleared, the bar must not go on speaking the old message. QString() equals any empty
    // string here, null or not.
    QCOMPARE(nameOf(bar), QString());
}

void AccessibleNamesTest::windowsAndPanelsByWhatTheyAre_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("role");
    // For a window row the name is the window's own object name; for the panels below it is that
    // of a descendant.
    QTest::newRow("settings window") << u"settings"_s << u"Form3"_s << int(QAccessible::Window);
    QTest::newRow("console window") << u"console"_s << u"Form1"_s << int(QAccessible::Window);
    for (const char *panel : {"pnl1", "pnl2"})
        QTest::newRow(panel) << u"console"_s << QString::fromLatin1(panel)
                             << int(QAccessible::Pane);
    for (const char *panel : {"Panel1", "Panel2", "Panel3"})
        QTest::newRow(panel) << u"settings"_s << QString::fromLatin1(panel)
                             << int(QAccessible::Pane);
}

void AccessibleNamesTest::windowsAndPanelsByWhatTheyAre()
{
    QFETCH(QString, window);
    QFETCH(QString, name);
    QFETCH(int, role);
    Windows w;
    // find() looks only below the window, so the window's own name is compared first.
    QWidget *widget =
        w.window(window)->objectName() == name ? w.window(window) : w.find(window, name);
    QCOMPARE(int(accessible(widget)->role()), role);
    // Only windows must be named by their title; for panels the role is all that is checked.
    if (widget->isWindow())
        QCOMPARE(nameOf(widget), widget->windowTitle());
}

void AccessibleNamesTest::noControlGoesNameless_data()
{
    QTest::addColumn<QString>("window");
    QTest::newRow("console") << u"console"_s;
    QTest::newRow("settings") << u"settings"_s;
}

// Sweeps over every descendant instead of a list of names, so a control added later without an
// accessible name fails here with no new row.
void AccessibleNamesTest::noControlGoesNameless()
{
    QFETCH(QString, window);
    Windows w;
    int checked = 0;
    for (QWidget *control : w.window(window)->findChildren<QWidget *>()) {
        // Kinds of control a user operates, plus the group boxes. QAbstractButton takes in push
        // buttons, radio buttons and check boxes alike; plain labels and panels are passed over.
        const bool reached =
            qobject_cast<QLineEdit *>(control) || qobject_cast<QComboBox *>(control) ||
            qobject_cast<QPlainTextEdit *>(control) || qobject_cast<QAbstractButton *>(control) ||
            qobject_cast<QGroupBox *>(control);
        // The toolkit's own hidden helpers (the menu bar's overflow button) are its business.
        if (!reached || control->objectName().startsWith(u"qt_"))
            continue;
        ++checked;
        // Trimmed, so a name made of blanks counts as none. The object name goes into the message,
        // as the loop alone would not say which control failed.
        QVERIFY2(!nameOf(control).trimmed().isEmpty(), qPrintable(control->objectName()));
    }
    // Guards against passing because little or nothing was examined: at least 40 controls in the
    // console window and 30 in the settings window. It is a lower bound, so controls nested inside
    // others may add to the count.
    QVERIFY(checked >= (window == u"console" ? 3 + 1 + 25 + 1 + 10 : 8 + 1 + 20 + 1));
}

QTEST_MAIN(AccessibleNamesTest)
#include "tst_accessible_names.moc"
