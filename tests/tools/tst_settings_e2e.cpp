// The settings window end to end against the simulated board on its pseudo-terminal COM port:
// every setting set and queried, version and model, the factory settings, a restart, and what
// the serial fault switches do to the window.
#include "app/application.h"
#include "log/traffic_log.h"
#include "protocol/network_settings_protocol.h"
#include "serial/serial_link.h"
#include "settings/settings_layout.h"
#include "settings/settings_window.h"
#include "tests/support/boardsim_process.h"
#include "tests/support/recording_presenter.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <vector>

namespace {

namespace Protocol = NetworkSettingsProtocol;

// A setting of the settings table, where the window puts it, and a value of its kind that is not
// its factory value.
struct Setting
{
    const Protocol::Setting &entry;
    const SettingsLayout::SettingRow &at;
    QString other;

    QString factory() const { return entry.defaultText; }
};

QString otherValue(const Protocol::Setting &setting, int position)
{
    switch (setting.kind) {
    case Protocol::ValueKind::Ipv4Address:
        return u"10.20.30.%1"_qs.arg(40 + position);
    case Protocol::ValueKind::Port:
        return QString::number(setting.defaultText.toInt() + 2969 + position);
    case Protocol::ValueKind::MacAddress:
        return u"02:00:00:AB:CD:%1"_qs.arg(0xE0 + position, 2, 16, QLatin1Char('0')).toUpper();
    }
    return QString();
}

const std::vector<Setting> &allSettings()
{
    static const std::vector<Setting> settings = [] {
        std::vector<Setting> built;
        for (const Protocol::Setting &entry : Protocol::settings())
            built.push_back({entry, *SettingsLayout::settingRow(entry.code),
                             otherValue(entry, int(built.size()))});
        return built;
    }();
    return settings;
}

const Setting &settingOf(const QString &code)
{
    for (const Setting &s : allSettings()) {
        if (s.entry.code == code)
            return s;
    }
    qFatal("no setting %s", qPrintable(code));
}

QString nameOf(const SettingsLayout::Placed &placed)
{
    return QString::fromLatin1(placed.name);
}

struct SettingsBoard
{
    explicit SettingsBoard(const QStringList &arguments = {}) : sim(arguments) {}

    // Starts the board, and opens its COM port in the window.
    bool up()
    {
        if (!sim.start())
            return false;
        form.show();
        if (!QTest::qWaitForWindowExposed(&form))
            return false;
        control<QComboBox>(u"ComboBox1"_qs)->setCurrentIndex(sim.comNumber() - 1);
        QTest::mouseClick(button(1), Qt::LeftButton);
        return button(2)->isEnabled();
    }

    // The window's controls, by the object names the board's documentation gives them.
    template <typename Control = QWidget> Control *control(const QString &name) const
    {
        auto *found = form.findChild<Control *>(name);
        if (!found)
            qFatal("the settings window has no %s", qPrintable(name));
        return found;
    }
    QLineEdit *field(const Setting &s) const { return control<QLineEdit>(nameOf(s.at.field)); }
    QPushButton *setButton(const Setting &s) const
    {
        return control<QPushButton>(nameOf(s.at.setButton));
    }
    QPushButton *queryButton(const Setting &s) const
    {
        return control<QPushButton>(nameOf(s.at.queryButton));
    }
    QPushButton *commandButton(const QString &code) const
    {
        return control<QPushButton>(nameOf(SettingsLayout::commandButton(code)->button));
    }
    QPushButton *button(int n) const { return control<QPushButton>(u"Button%1"_qs.arg(n)); }
    QString log() const { return control<TrafficLog>(u"Memo1"_qs)->toPlainText(); }
    int received() const { return int(log().count(TrafficLog::RxPrefix)); }
    QStringList reports() const { return presenter.texts(); }

    // Clicks and waits until `lines` more lines have come from the board.
    bool exchange(QPushButton *button, int lines = 1)
    {
        const int before = received();
        QTest::mouseClick(button, Qt::LeftButton);
        return QTest::qWaitFor([&] { return received() >= before + lines; }, 5000);
    }

    // Queries a setting into its field from a text it cannot have, so the reply shows.
    QString queryBack(const Setting &s)
    {
        field(s)->setText(u"?"_qs);
        if (!exchange(queryButton(s)))
            return u"(no answer)"_qs;
        return field(s)->text();
    }

    // Ctrl+Shift and a double-click on the port panel's bare surface.
    void unlockMacEditing()
    {
        QTest::mouseDClick(control(u"Panel1"_qs), Qt::LeftButton,
                           Qt::ControlModifier | Qt::ShiftModifier, QPoint(180, 40));
    }

    BoardSimProcess sim;
    RecordingPresenter presenter;
    Application app{&presenter};
    SettingsWindow form{app.guard(), app.presenter()};
};

} // namespace

class SettingsEndToEndTest : public QObject
{
    Q_OBJECT

private slots:
    void everySettingSetAndQueried_data();
    void everySettingSetAndQueried();
    void versionAndModelStandInTheLog();
    void factorySettingsOnTheNextQueries();
    void restartAnswersAndTheBoardComesBack();
    void portClosedAndOpenedAgainStillAnswers();
    void splitReplyIsOneLine();
    void twoRepliesInOneWriteBothHandled();
    void garbageOnlyStandsInTheLog();
    void droppedSerialSideFailsCleanly();
};

void SettingsEndToEndTest::everySettingSetAndQueried_data()
{
    QTest::addColumn<int>("index");
    for (int i = 0; i < int(allSettings().size()); ++i)
        QTest::newRow(allSettings()[std::size_t(i)].at.field.name.constData()) << i;
}

void SettingsEndToEndTest::everySettingSetAndQueried()
{
    QFETCH(int, index);
    const Setting &s = allSettings()[std::size_t(index)];
    SettingsBoard b;
    QVERIFY(b.up());
    QCOMPARE(b.queryBack(s), s.factory());
    if (s.entry.guarded) {
        b.unlockMacEditing();
        QVERIFY(b.setButton(s)->isEnabled());
    }

    b.field(s)->setText(s.other);
    QVERIFY(b.exchange(b.setButton(s)));
    QCOMPARE(b.field(s)->text(), s.other);
    QCOMPARE(b.queryBack(s), s.other);
    QVERIFY(b.reports().isEmpty());
}

void SettingsEndToEndTest::versionAndModelStandInTheLog()
{
    SettingsBoard b;
    QVERIFY(b.up());
    QStringList fields;
    for (const Setting &s : allSettings())
        fields.append(b.field(s)->text());
    QVERIFY(b.exchange(b.commandButton(Protocol::FirmwareVersion)));
    QVERIFY(b.exchange(b.commandButton(Protocol::BoardModel)));
    QVERIFY2(b.log().contains(u"[Rx] VR1.0.7"_qs), qPrintable(b.log()));
    QVERIFY2(b.log().contains(u"[Rx] MNVLM-4RE-ETH"_qs), qPrintable(b.log()));
    for (const Setting &s : allSettings())
        QCOMPARE(b.field(s)->text(), fields.takeFirst());
}

void SettingsEndToEndTest::factorySettingsOnTheNextQueries()
{
    SettingsBoard b;
    QVERIFY(b.up());
    b.unlockMacEditing();
    for (const Setting &s : allSettings()) {
        b.field(s)->setText(s.other);
        QVERIFY(b.exchange(b.setButton(s)));
    }
    for (const Setting &s : allSettings())
        QCOMPARE(b.queryBack(s), s.other);

    QVERIFY(b.exchange(b.commandButton(Protocol::FactoryReset)));
    QVERIFY(b.log().contains(u"[Rx] FROK"_qs));
    for (const Setting &s : allSettings())
        QCOMPARE(b.queryBack(s), s.factory());
}

void SettingsEndToEndTest::restartAnswersAndTheBoardComesBack()
{
    // A delayed answer still goes out before the board goes quiet.
    SettingsBoard b({u"--restart-ms"_qs, u"300"_qs, u"--delay-ms"_qs, u"200"_qs});
    QVERIFY(b.up());
    QVERIFY(b.exchange(b.commandButton(Protocol::Restart)));
    QVERIFY(b.log().contains(u"[Rx] RTOK"_qs));
    QVERIFY(b.sim.waitForLine(u"Ready"_qs, 2));
    // The port stayed open through the restart, and the board answers again.
    QVERIFY(b.button(2)->isEnabled());
    QCOMPARE(b.queryBack(settingOf(Protocol::LocalIp)), settingOf(Protocol::LocalIp).factory());
    QVERIFY(b.reports().isEmpty());
}

void SettingsEndToEndTest::portClosedAndOpenedAgainStillAnswers()
{
    SettingsBoard b;
    QVERIFY(b.up());
    const Setting &mask = settingOf(Protocol::SubnetMask);
    b.field(mask)->setText(u"255.255.255.128"_qs);
    QVERIFY(b.exchange(b.setButton(mask)));
    QTest::mouseClick(b.button(2), Qt::LeftButton);
    QVERIFY(b.button(1)->isEnabled());
    QTest::mouseClick(b.button(1), Qt::LeftButton);
    QVERIFY(b.button(2)->isEnabled());
    QCOMPARE(b.queryBack(mask), u"255.255.255.128"_qs);
    QVERIFY(b.reports().isEmpty());
}

void SettingsEndToEndTest::splitReplyIsOneLine()
{
    SettingsBoard b({u"--split-replies"_qs, u"--split-gap-ms"_qs, u"300"_qs});
    QVERIFY(b.up());
    QTest::mouseClick(b.button(20), Qt::LeftButton); // "Limpar"
    QCOMPARE(b.queryBack(settingOf(Protocol::LocalIp)), settingOf(Protocol::LocalIp).factory());
    // Nothing came of the first half: the line waited for its LF.
    QCOMPARE(b.received(), 1);
    QVERIFY2(b.log().startsWith(u"[Tx] LI\n[Rx] LI192.168.0.200"_qs), qPrintable(b.log()));
}

void SettingsEndToEndTest::twoRepliesInOneWriteBothHandled()
{
    SettingsBoard b({u"--double-replies"_qs});
    QVERIFY(b.up());
    // The doubled answer to the local IP's query names the setting after it.
    const Setting &ip = settingOf(Protocol::LocalIp);
    const Setting &port = settingOf(Protocol::LocalPort);
    b.field(ip)->setText(u"?"_qs);
    b.field(port)->setText(u"?"_qs);
    QVERIFY(b.exchange(b.queryButton(ip), 2));
    QCOMPARE(b.field(ip)->text(), ip.factory());
    QCOMPARE(b.field(port)->text(), port.factory());
}

void SettingsEndToEndTest::garbageOnlyStandsInTheLog()
{
    SettingsBoard b({u"--garbage-every"_qs, u"1"_qs});
    QVERIFY(b.up());
    const Setting &ip = settingOf(Protocol::LocalIp);
    b.field(ip)->setText(u"?"_qs);
    QVERIFY(b.exchange(b.queryButton(ip)));
    QVERIFY2(b.log().contains(u"[Rx] ~#%&§¿*;@!"_qs), qPrintable(b.log()));
    QCOMPARE(b.field(ip)->text(), u"?"_qs);
    QVERIFY(b.reports().isEmpty());
}

void SettingsEndToEndTest::droppedSerialSideFailsCleanly()
{
    SettingsBoard b({u"--drop-serial-after"_qs, u"1"_qs});
    QVERIFY(b.up());
    QCOMPARE(b.queryBack(settingOf(Protocol::LocalIp)), settingOf(Protocol::LocalIp).factory());

    QTest::mouseClick(b.queryButton(settingOf(Protocol::LocalPort)), Qt::LeftButton);
    QVERIFY(b.sim.waitForLine(u"Serial side dropped"_qs));
    // The loss is reported once, and the window stays in its port-open state until "Fechar".
    QTRY_COMPARE_WITH_TIMEOUT(b.reports().size(), 1, 5000);
    QVERIFY(b.button(2)->isEnabled());
    // A send to the lost board fails at once: nothing is left to wait for.
    QElapsedTimer clock;
    clock.start();
    QTest::mouseClick(b.queryButton(settingOf(Protocol::LocalIp)), Qt::LeftButton);
    // Not the wait for room a send to a device that is there may take.
    QVERIFY2(clock.elapsed() < SerialLink::SendWaitMs,
             qPrintable(QString::number(clock.elapsed())));
    QTest::mouseClick(b.button(2), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(b.button(1)->isEnabled(), 5000);
    QVERIFY(!b.button(2)->isEnabled());

    // The COM link went with the board: opening it again is the error box.
    QTest::mouseClick(b.button(1), Qt::LeftButton);
    QTRY_VERIFY2_WITH_TIMEOUT(b.reports().contains(u"Não foi possível abrir a porta serial."_qs),
                              qPrintable(b.reports().join(u" | "_qs)), 5000);
    QVERIFY2(b.reports().size() <= 3, qPrintable(b.reports().join(u" | "_qs)));
    QVERIFY(b.button(1)->isEnabled());
}

QTEST_MAIN(SettingsEndToEndTest)
#include "tst_settings_e2e.moc"
