// The settings window end to end against the simulated board on its pseudo-terminal COM port:
// every setting set and queried, version and model, the factory settings, a restart, and what
// the serial fault switches do to the window.
#include "app/application.h"
#include "log/traffic_log.h"
#include "serial/serial_link.h"
#include "settings/settings_window.h"
#include "tests/support/boardsim_process.h"
#include "tests/support/recording_presenter.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

struct Setting
{
    int field;     // MaskEditN
    int setButton; // the query button is the next one
    const char *factory;
    const char *other;
};

const Setting Settings[] = {
    {1, 4, "192.168.0.200", "10.20.30.40"}, {2, 6, "2051", "5020"},
    {3, 8, "255.255.255.0", "255.255.0.0"}, {4, 10, "0.0.0.0", "10.20.30.1"},
    {5, 12, "0.0.0.0", "1.1.1.1"},          {6, 14, "40:D8:55:10:40:00", "02:00:00:AB:CD:EF"},
};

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
    QLineEdit *field(int n) const { return control<QLineEdit>(u"MaskEdit%1"_qs.arg(n)); }
    QPushButton *button(int n) const { return control<QPushButton>(u"Button%1"_qs.arg(n)); }
    QString log() const { return control<TrafficLog>(u"Memo1"_qs)->toPlainText(); }
    int received() const { return int(log().count(TrafficLog::RxPrefix)); }
    QStringList reports() const { return presenter.texts(); }

    // Clicks and waits until `lines` more lines have come from the board.
    bool exchange(int buttonNumber, int lines = 1)
    {
        const int before = received();
        QTest::mouseClick(button(buttonNumber), Qt::LeftButton);
        return QTest::qWaitFor([&] { return received() >= before + lines; }, 5000);
    }

    // Queries a setting into its field from a text it cannot have, so the reply shows.
    QString queryBack(const Setting &s)
    {
        field(s.field)->setText(u"?"_qs);
        if (!exchange(s.setButton + 1))
            return u"(no answer)"_qs;
        return field(s.field)->text();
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
    for (int i = 0; i < int(std::size(Settings)); ++i)
        QTest::addRow("MaskEdit%d", Settings[i].field) << i;
}

void SettingsEndToEndTest::everySettingSetAndQueried()
{
    QFETCH(int, index);
    const Setting &s = Settings[index];
    SettingsBoard b;
    QVERIFY(b.up());
    QCOMPARE(b.queryBack(s), QString::fromLatin1(s.factory));
    if (s.field == 6) {
        b.unlockMacEditing();
        QVERIFY(b.button(14)->isEnabled());
    }

    b.field(s.field)->setText(QString::fromLatin1(s.other));
    QVERIFY(b.exchange(s.setButton));
    QCOMPARE(b.field(s.field)->text(), QString::fromLatin1(s.other));
    QCOMPARE(b.queryBack(s), QString::fromLatin1(s.other));
    QVERIFY(b.reports().isEmpty());
}

void SettingsEndToEndTest::versionAndModelStandInTheLog()
{
    SettingsBoard b;
    QVERIFY(b.up());
    QStringList fields;
    for (const Setting &s : Settings)
        fields.append(b.field(s.field)->text());
    QVERIFY(b.exchange(16));
    QVERIFY(b.exchange(17));
    QVERIFY2(b.log().contains(u"[Rx] VR1.0.7"_qs), qPrintable(b.log()));
    QVERIFY2(b.log().contains(u"[Rx] MNVLM-4RE-ETH"_qs), qPrintable(b.log()));
    for (const Setting &s : Settings)
        QCOMPARE(b.field(s.field)->text(), fields.takeFirst());
}

void SettingsEndToEndTest::factorySettingsOnTheNextQueries()
{
    SettingsBoard b;
    QVERIFY(b.up());
    b.unlockMacEditing();
    for (const Setting &s : Settings) {
        b.field(s.field)->setText(QString::fromLatin1(s.other));
        QVERIFY(b.exchange(s.setButton));
    }
    for (const Setting &s : Settings)
        QCOMPARE(b.queryBack(s), QString::fromLatin1(s.other));

    QVERIFY(b.exchange(18));
    QVERIFY(b.log().contains(u"[Rx] FROK"_qs));
    for (const Setting &s : Settings)
        QCOMPARE(b.queryBack(s), QString::fromLatin1(s.factory));
}

void SettingsEndToEndTest::restartAnswersAndTheBoardComesBack()
{
    // A delayed answer still goes out before the board goes quiet.
    SettingsBoard b({u"--restart-ms"_qs, u"300"_qs, u"--delay-ms"_qs, u"200"_qs});
    QVERIFY(b.up());
    QVERIFY(b.exchange(19));
    QVERIFY(b.log().contains(u"[Rx] RTOK"_qs));
    QVERIFY(b.sim.waitForLine(u"Ready"_qs, 2));
    // The port stayed open through the restart, and the board answers again.
    QVERIFY(b.button(2)->isEnabled());
    QCOMPARE(b.queryBack(Settings[0]), QString::fromLatin1(Settings[0].factory));
    QVERIFY(b.reports().isEmpty());
}

void SettingsEndToEndTest::portClosedAndOpenedAgainStillAnswers()
{
    SettingsBoard b;
    QVERIFY(b.up());
    b.field(3)->setText(u"255.255.255.128"_qs);
    QVERIFY(b.exchange(8));
    QTest::mouseClick(b.button(2), Qt::LeftButton);
    QVERIFY(b.button(1)->isEnabled());
    QTest::mouseClick(b.button(1), Qt::LeftButton);
    QVERIFY(b.button(2)->isEnabled());
    QCOMPARE(b.queryBack(Settings[2]), u"255.255.255.128"_qs);
    QVERIFY(b.reports().isEmpty());
}

void SettingsEndToEndTest::splitReplyIsOneLine()
{
    SettingsBoard b({u"--split-replies"_qs, u"--split-gap-ms"_qs, u"300"_qs});
    QVERIFY(b.up());
    QTest::mouseClick(b.button(20), Qt::LeftButton); // "Limpar"
    QCOMPARE(b.queryBack(Settings[0]), QString::fromLatin1(Settings[0].factory));
    // Nothing came of the first half: the line waited for its LF.
    QCOMPARE(b.received(), 1);
    QVERIFY2(b.log().startsWith(u"[Tx] LI\n[Rx] LI192.168.0.200"_qs), qPrintable(b.log()));
}

void SettingsEndToEndTest::twoRepliesInOneWriteBothHandled()
{
    SettingsBoard b({u"--double-replies"_qs});
    QVERIFY(b.up());
    b.field(1)->setText(u"?"_qs);
    b.field(2)->setText(u"?"_qs);
    QVERIFY(b.exchange(5, 2));
    QCOMPARE(b.field(1)->text(), u"192.168.0.200"_qs);
    QCOMPARE(b.field(2)->text(), u"2051"_qs);
}

void SettingsEndToEndTest::garbageOnlyStandsInTheLog()
{
    SettingsBoard b({u"--garbage-every"_qs, u"1"_qs});
    QVERIFY(b.up());
    b.field(1)->setText(u"?"_qs);
    QVERIFY(b.exchange(5));
    QVERIFY2(b.log().contains(u"[Rx] ~#%&§¿*;@!"_qs), qPrintable(b.log()));
    QCOMPARE(b.field(1)->text(), u"?"_qs);
    QVERIFY(b.reports().isEmpty());
}

void SettingsEndToEndTest::droppedSerialSideFailsCleanly()
{
    SettingsBoard b({u"--drop-serial-after"_qs, u"1"_qs});
    QVERIFY(b.up());
    QCOMPARE(b.queryBack(Settings[0]), QString::fromLatin1(Settings[0].factory));

    QTest::mouseClick(b.button(7), Qt::LeftButton);
    QVERIFY(b.sim.waitForLine(u"Serial side dropped"_qs));
    // The loss is reported once, and the window stays in its port-open state until "Fechar".
    QTRY_COMPARE_WITH_TIMEOUT(b.reports().size(), 1, 5000);
    QVERIFY(b.button(2)->isEnabled());
    // A send to the lost board fails at once: nothing is left to wait for.
    QElapsedTimer clock;
    clock.start();
    QTest::mouseClick(b.button(5), Qt::LeftButton);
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
