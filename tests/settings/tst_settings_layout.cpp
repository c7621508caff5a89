// The settings layout against the settings table: every setting and command has its place, no
// two controls share a name, a tab place or pixels, and rows added after the documented ones go
// on below them in the same way.
#include "protocol/network_settings_protocol.h"
#include "settings/settings_layout.h"

#include <QSet>
#include <QTest>

using namespace Qt::StringLiterals;

namespace Protocol = NetworkSettingsProtocol;

namespace {

// The settings panel's controls that are no table's: the command line, its "Enviar" and its
// check box, with their tab places.
const QList<std::pair<QByteArray, int>> OwnControls = {
    {"Edit1", 15}, {"Button3", 21}, {"CheckBox1", 22}};
// The names the rest of the window uses.
const QList<QByteArray> OtherNames = {"Label1", "Label2", "Button1", "Button2", "Button20"};

} // namespace

class SettingsLayoutTest : public QObject
{
    Q_OBJECT

private slots:
    void everySettingAndCommandHasItsPlace();
    void namesTabsAndPixelsAreNotShared();
};

void SettingsLayoutTest::everySettingAndCommandHasItsPlace()
{
    QCOMPARE(SettingsLayout::settingRows().size(), Protocol::settings().size());
    for (const Protocol::Setting &setting : Protocol::settings()) {
        const SettingsLayout::SettingRow *row = SettingsLayout::settingRow(setting.code);
        QVERIFY2(row, qPrintable(setting.code));
        QCOMPARE(row, &SettingsLayout::settingRows()[std::size_t(Protocol::fieldOf(setting) - 1)]);
    }
    QCOMPARE(SettingsLayout::commandButtons().size(), Protocol::commands().size());
    for (const Protocol::Command &command : Protocol::commands())
        QVERIFY2(SettingsLayout::commandButton(command.code), qPrintable(command.code));
    QCOMPARE(SettingsLayout::settingRow(u"VR"), nullptr);
    QCOMPARE(SettingsLayout::commandButton(u"LI"), nullptr);
}

void SettingsLayoutTest::namesTabsAndPixelsAreNotShared()
{
    QSet<QByteArray> names(OtherNames.begin(), OtherNames.end());
    QSet<int> tabs;
    for (const auto &[name, tab] : OwnControls) {
        names.insert(name);
        tabs.insert(tab);
    }
    QList<QRect> taken;
    const auto place = [&](const SettingsLayout::Placed &at) {
        QVERIFY2(!names.contains(at.name), at.name.constData());
        names.insert(at.name);
        if (at.tab >= 0) {
            QVERIFY2(!tabs.contains(at.tab), at.name.constData());
            tabs.insert(at.tab);
        }
        QVERIFY2(at.bounds.isValid(), at.name.constData());
        for (const QRect &other : taken)
            QVERIFY2(!other.intersects(at.bounds), at.name.constData());
        taken.append(at.bounds);
    };
    int top = 0;
    for (const SettingsLayout::SettingRow &row : SettingsLayout::settingRows()) {
        // Each row below the one before it, its label above its field.
        QVERIFY2(row.label.bounds.top() >= top, qPrintable(row.code));
        QVERIFY(row.label.bounds.bottom() < row.field.bounds.top());
        top = row.field.bounds.bottom() + 1;
        for (const SettingsLayout::Placed *at :
             {&row.label, &row.field, &row.setButton, &row.queryButton})
            place(*at);
        QVERIFY(row.label.tab < 0);
        QVERIFY(row.field.tab >= 0 && row.setButton.tab >= 0 && row.queryButton.tab >= 0);
    }
    for (const SettingsLayout::CommandButton &command : SettingsLayout::commandButtons()) {
        QVERIFY(command.button.bounds.top() >= SettingsLayout::settingsBottom());
        QVERIFY(command.button.tab >= 0);
        place(command.button);
    }
    for (const QRect &r : taken)
        QVERIFY(r.bottom() < SettingsLayout::settingsPanelHeight());
}

QTEST_APPLESS_MAIN(SettingsLayoutTest)
#include "tst_settings_layout.moc"
