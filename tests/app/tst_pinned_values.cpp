// The literal values the board and its documentation fix, in one place: the parameters'
// addresses, the settings' and commands' codes, the places of the documented controls, the
// windows' sizes and the order in which the keyboard visits each window's controls. Every other
// test derives its expectations from the tables, so a row added to a table fails here and nowhere
// else; a deliberate change is made here too.
#include "app/application.h"
#include "console/console_window.h"
#include "protocol/board_protocol.h"
#include "protocol/network_settings_protocol.h"
#include "settings/settings_layout.h"
#include "settings/settings_window.h"
#include "tests/support/console_fixture.h"
#include "tests/support/loopback_peer.h"
#include "tests/support/recording_presenter.h"

#include <QRadioButton>
#include <QTest>

using namespace Qt::StringLiterals;

namespace Protocol = NetworkSettingsProtocol;

namespace {

// Walks the focus chain from first, which must not be null, and notes each name of among the first
// time it is met; first itself counts. The chain is a ring, so a name no widget bears would keep
// the walk going for good: the limit of 500 steps ends it, and the caller's comparison then fails
// on a list that is too short.
QStringList chainFrom(QWidget *first, const QStringList &among)
{
    QStringList chain;
    QWidget *w = first;
    for (int i = 0; i < 500 && chain.size() < among.size(); ++i, w = w->nextInFocusChain()) {
        if (among.contains(w->objectName()) && !chain.contains(w->objectName()))
            chain.append(w->objectName());
    }
    return chain;
}

} // namespace

// QTest runs the private slots in the order declared here and calls settingRows() once for each
// row of settingRows_data(). The first five tests read the tables alone, while windows() and
// consoleTabChain() build real windows and walk them.
class PinnedValuesTest : public QObject
{
    Q_OBJECT

private slots:
    void parameters();
    void settingsAndCommands();
    void settingRows_data();
    void settingRows();
    void commandButtons();
    void windows();
    void consoleTabChain();
};

void PinnedValuesTest::parameters()
{
    QList<int> addresses;
    QList<int> itemCounts;
    for (const BoardProtocol::Parameter &p : BoardProtocol::parameters()) {
        addresses << p.address;
        itemCounts << int(p.items.size());
    }
    // The inner parentheses keep the commas of the braced list from being taken for more macro
    // arguments.
    QCOMPARE(addresses, (QList<int>{52, 53, 1, 21, 2, 22, 3, 23, 4, 24}));
    QCOMPARE(itemCounts, (QList<int>{3, 2, 2, 2, 2, 2, 2, 2, 2, 2}));
    // Page by page, each page's upper row first.
    QList<int> places;
    // Page and row go into one number, so page 2's lower row is 10 * 2 + 1 = 21. That stays
    // unambiguous while rows are below 10.
    for (const BoardProtocol::Parameter &p : BoardProtocol::parameters())
        places << 10 * p.page + p.row;
    QCOMPARE(places, (QList<int>{0, 1, 10, 11, 20, 21, 30, 31, 40, 41}));
    QStringList pages;
    for (const BoardProtocol::Page &page : BoardProtocol::pages())
        pages << page.caption;
    QCOMPARE(pages, (QStringList{u"Parâmetros"_s, u"Saída 1"_s, u"Saída 2"_s, u"Saída 3"_s,
                                 u"Saída 4"_s}));
}

void PinnedValuesTest::settingsAndCommands()
{
    QStringList settings;
    QStringList defaults;
    for (const Protocol::Setting &setting : Protocol::settings())
        settings << setting.code;
    // Both lists follow the table's order, so an index means the same setting in each: 1 is LP,
    // with 2051.
    for (const Protocol::Setting &setting : Protocol::settings())
        defaults << setting.defaultText;
    QCOMPARE(settings, (QStringList{u"LI"_s, u"LP"_s, u"SM"_s, u"GW"_s, u"DS"_s, u"MC"_s}));
    QCOMPARE(defaults, (QStringList{u"192.168.0.200"_s, u"2051"_s, u"255.255.255.0"_s, u"0.0.0.0"_s,
                                    u"0.0.0.0"_s, u"40:D8:55:10:40:00"_s}));
    QStringList commands;
    for (const Protocol::Command &command : Protocol::commands())
        commands << command.code;
    QCOMPARE(commands, (QStringList{u"VR"_s, u"MN"_s, u"FR"_s, u"RT"_s}));
    // Compared as one string, so the order of the codes counts as well as their presence. All six
    // settings' codes are in it, and of the commands' codes VR and MN, but not FR or RT.
    QCOMPARE(Protocol::ReplyCodeTable, u"MCVRMNIMOPLISMGWDSLPRPRH"_s);
}

// The column names and types must match the QFETCH lines of settingRows(), which look them up by
// that name at run time. In each row, names and bounds run in the same order; tabs has one entry
// fewer, as the label's is not pinned.
void PinnedValuesTest::settingRows_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QStringList>("names"); // label, field, "Enviar", "Receber"
    QTest::addColumn<QList<QRect>>("bounds");
    QTest::addColumn<QList<int>>("tabs"); // field, "Enviar", "Receber"
    // The values are streamed in the order of the addColumn calls above. The code also names the
    // row, so a failure says which setting it concerns.
    const auto row = [](const QString &code, const QStringList &names, const QList<QRect> &bounds,
                        const QList<int> &tabs) {
        QTest::newRow(qPrintable(code)) << code << names << bounds << tabs;
    };
    row(u"LI"_s, {u"Label3"_s, u"MaskEdit1"_s, u"Button4"_s, u"Button5"_s},
        {{8, 56, 89, 13}, {8, 72, 189, 21}, {223, 70, 55, 25}, {283, 70, 55, 25}}, {0, 5, 6});
    row(u"LP"_s, {u"Label4"_s, u"MaskEdit2"_s, u"Button6"_s, u"Button7"_s},
        {{8, 96, 79, 13}, {8, 112, 189, 21}, {222, 110, 56, 25}, {283, 110, 55, 25}}, {2, 13, 14});
    row(u"SM"_s, {u"Label5"_s, u"MaskEdit3"_s, u"Button8"_s, u"Button9"_s},
        {{8, 136, 102, 13}, {8, 152, 189, 21}, {223, 150, 55, 25}, {284, 150, 55, 25}}, {3, 7, 8});
    row(u"GW"_s, {u"Label6"_s, u"MaskEdit4"_s, u"Button10"_s, u"Button11"_s},
        {{8, 176, 50, 13}, {8, 192, 189, 21}, {223, 190, 55, 25}, {284, 190, 55, 25}}, {4, 9, 10});
    // DS is the fifth row down the window but the second field in tab order, which is why
    // MaskEdit5 follows MaskEdit1 in the chain of windows().
    row(u"DS"_s, {u"Label7"_s, u"MaskEdit5"_s, u"Button12"_s, u"Button13"_s},
        {{8, 216, 24, 13}, {8, 232, 189, 21}, {222, 230, 55, 25}, {283, 230, 55, 25}}, {1, 11, 12});
    row(u"MC"_s, {u"Label8"_s, u"MaskEdit6"_s, u"Button14"_s, u"Button15"_s},
        {{8, 256, 68, 13}, {8, 274, 189, 21}, {223, 270, 55, 25}, {284, 270, 55, 25}},
        {16, 17, 18});
}

void PinnedValuesTest::settingRows()
{
    QFETCH(QString, code);
    QFETCH(QStringList, names);
    QFETCH(QList<QRect>, bounds);
    QFETCH(QList<int>, tabs);
    const SettingsLayout::SettingRow *at = SettingsLayout::settingRow(code);
    // QVERIFY leaves the test when the table has no row for the code, so the pointer is not
    // followed below.
    QVERIFY(at);
    // The same order as names and bounds, so that one index serves all three lists.
    const QList<const SettingsLayout::Placed *> placed = {&at->label, &at->field, &at->setButton,
                                                          &at->queryButton};
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(QString::fromLatin1(placed[i]->name), names[i]);
        QCOMPARE(placed[i]->bounds, bounds[i]);
    }
    QCOMPARE((QList<int>{at->field.tab, at->setButton.tab, at->queryButton.tab}), tabs);
}

void PinnedValuesTest::commandButtons()
{
    QStringList names;
    QList<QRect> bounds;
    QList<int> tabs;
    for (const SettingsLayout::CommandButton &command : SettingsLayout::commandButtons()) {
        names << QString::fromLatin1(command.button.name);
        bounds << command.button.bounds;
        tabs << command.button.tab;
    }
    QCOMPARE(names, (QStringList{u"Button16"_s, u"Button17"_s, u"Button18"_s, u"Button19"_s}));
    // The buttons touch: each top is the one before plus the height of 25, as in 301 + 25 = 326.
    // The last ends at 376 + 25 = 401, which leaves 7 of the panel's 408 below it.
    QCOMPARE(
        bounds,
        (QList<QRect>{{7, 301, 331, 25}, {7, 326, 331, 25}, {7, 351, 331, 25}, {7, 376, 331, 25}}));
    // The step from 20 to 23 leaves room for two other controls: in the chain of windows(),
    // Button3 and CheckBox1 stand between Button17 and Button18.
    QCOMPARE(tabs, (QList<int>{19, 20, 23, 24}));
    QCOMPARE(SettingsLayout::settingsPanelHeight(), 408);
}

void PinnedValuesTest::windows()
{
    // Declared before the application, which is given its address, so that it is destroyed after
    // it.
    RecordingPresenter presenter;
    Application app(&presenter);
    app.createWindows();
    QCOMPARE(app.consoleWindow()->centralWidget()->size(), QSize(634, 432));
    SettingsWindow *settings = app.settingsWindow();
    QCOMPARE(settings->size(), QSize(344, 570));

    const QStringList chain = {
        u"ComboBox1"_s, u"Button1"_s,   u"Button2"_s,   u"MaskEdit1"_s, u"MaskEdit5"_s,
        u"MaskEdit2"_s, u"MaskEdit3"_s, u"MaskEdit4"_s, u"Button4"_s,   u"Button5"_s,
        u"Button8"_s,   u"Button9"_s,   u"Button10"_s,  u"Button11"_s,  u"Button12"_s,
        u"Button13"_s,  u"Button6"_s,   u"Button7"_s,   u"Edit1"_s,     u"MaskEdit6"_s,
        u"Button14"_s,  u"Button15"_s,  u"Button16"_s,  u"Button17"_s,  u"Button3"_s,
        u"CheckBox1"_s, u"Button18"_s,  u"Button19"_s,  u"Memo1"_s,     u"Button20"_s};
    settings->show();
    QVERIFY(QTest::qWaitForWindowExposed(settings));
    // The list is both the filter and the expectation. A control out of place or absent fails the
    // comparison, while one the list does not name is passed over.
    QCOMPARE(chainFrom(settings->findChild<QWidget *>(u"ComboBox1"_s), chain), chain);
}

// Goes once round the focus ring from the console's first button, writes down the name of each
// stop, and compares the stops with the expected order.
void PinnedValuesTest::consoleTabChain()
{
    // In the connected state every button takes focus, so the whole chain shows.
    BoardPeer board;
    // The fixture comes after the board, whose port it connects to, and so is torn down before it.
    ConsoleFixture c;
    QVERIFY(c.connectTo(board.port()));
    QVERIFY(ConsoleControls::inConnectedState(c.form));
    QStringList chain;
    QWidget *const first = c.button(1);
    QWidget *w = first;
    // The walk normally ends on coming back to first; the limit only stops a chain that does not
    // lead there.
    for (int i = 0; i < 200; ++i) {
        QWidget *owner = w;
        // Widgets the Tab key does not stop at are stepped over, but the end of the ring has to be
        // looked for here too, since continue skips the check at the bottom.
        if (!(w->focusPolicy() & Qt::TabFocus)) {
            w = w->nextInFocusChain();
            if (w == first)
                break;
            continue;
        }
        // A radio button is counted under its parent's name, so the buttons of one group become a
        // single stop.
        if (qobject_cast<QRadioButton *>(w))
            owner = w->parentWidget();
        const QString name = owner->objectName();
        // Only the previous name is compared: neighbours in one group merge, but a group the chain
        // came back to after another control would be listed twice and fail below.
        if (!name.isEmpty() && (chain.isEmpty() || chain.last() != name))
            chain << name;
        w = w->nextInFocusChain();
        if (w == first)
            break;
    }
    const QStringList expected = {
        u"Button1"_s,     u"Button2"_s,     u"MaskEdit1"_s,   u"MaskEdit2"_s,   u"Edit1"_s,
        u"Button3"_s,     u"Button24"_s,    u"Button25"_s,    u"pgc1"_s,        u"RadioGroup2"_s,
        u"RadioGroup1"_s, u"Button4"_s,     u"Button5"_s,     u"Button6"_s,     u"Button7"_s,
        u"RadioGroup4"_s, u"RadioGroup3"_s, u"Button8"_s,     u"Button9"_s,     u"Button10"_s,
        u"Button11"_s,    u"RadioGroup5"_s, u"RadioGroup6"_s, u"Button12"_s,    u"Button13"_s,
        u"Button14"_s,    u"Button15"_s,    u"RadioGroup7"_s, u"RadioGroup8"_s, u"Button16"_s,
        u"Button17"_s,    u"Button18"_s,    u"Button19"_s,    u"RadioGroup9"_s, u"RadioGroup10"_s,
        u"Button20"_s,    u"Button21"_s,    u"Button22"_s,    u"Button23"_s,    u"Memo1"_s,
        u"Button26"_s};
    QStringList ours;
    for (const QString &name : chain) {
        if (expected.contains(name))
            ours << name;
    }
    // Names are compared one by one before the lengths, so a failure points at the first stop that
    // differs. The length check after the loop catches stops absent from the end or left over.
    for (qsizetype i = 0; i < std::min(ours.size(), expected.size()); ++i)
        QCOMPARE(ours[i], expected[i]);
    QCOMPARE(ours.size(), expected.size());
}

// Supplies main() with the application object that widgets need. The moc output is included after
// it because the Q_OBJECT class is defined in this .cpp and not in a header.
QTEST_MAIN(PinnedValuesTest)
#include "tst_pinned_values.moc"
