// The settings window end to end: real widgets on the offscreen desktop, a pseudo-terminal board.
#include "widgets/error_box.h"
#include "widgets/form_fonts.h"
#include "protocol/network_settings_protocol.h"
#include "serial/serial_link.h"
#include "tests/support/settings_fixture.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionButton>

using namespace Qt::StringLiterals;

namespace {

constexpr int Patience = 10000;

const QString OpenFailedText = u"Não foi possível abrir a porta serial."_s;
const QStringList InitialFields = {u"192.168.0.200"_s, u"2051"_s,    u"255.255.255.0"_s,
                                   u"0.0.0.0"_s,       u"0.0.0.0"_s, u"40:D8:55:10:40:00"_s};

QStringList sorted(QStringList names)
{
    names.sort();
    return names;
}

// Enabled in the port-closed state (the start): everything but the port's own controls.
const QStringList ClosedSet =
    sorted({u"Label1"_s, u"Button1"_s, u"Label2"_s, u"Edit1"_s, u"Label3"_s, u"MaskEdit1"_s,
            u"Label4"_s, u"MaskEdit2"_s, u"Label5"_s, u"MaskEdit3"_s, u"Label6"_s, u"MaskEdit4"_s,
            u"Label7"_s, u"MaskEdit5"_s, u"Button20"_s});

QStringList openSet(bool macUnlocked = false)
{
    QStringList names = ClosedSet;
    names.removeOne(u"Button1"_s);
    for (int b = 2; b <= 19; ++b) {
        if (b != 14)
            names.append(u"Button%1"_s.arg(b));
    }
    if (macUnlocked)
        names << u"Label8"_s << u"MaskEdit6"_s << u"Button14"_s;
    return sorted(names);
}

const Qt::KeyboardModifiers UnlockPair = Qt::ControlModifier | Qt::ShiftModifier;

void gesture(SettingsWindow &form, Qt::KeyboardModifiers modifiers, QWidget *target = nullptr)
{
    // A point of the panel's bare surface, clear of its label, list and buttons.
    if (!target)
        QTest::mouseDClick(controlOf(form, "Panel1"), Qt::LeftButton, modifiers, QPoint(180, 40));
    else
        QTest::mouseDClick(target, Qt::LeftButton, modifiers, QPoint(3, 3));
}

} // namespace

class TestSettingsWindow : public QObject
{
    Q_OBJECT

private slots:
    void layoutFollowsTheTables_data();
    void layoutFollowsTheTables();
    void windowFontsAndTabOrder();
    void portListHoldsTheFixedEntries();
    void openAndCloseApplyTheEnableSets();
    void failedOpenShowsTheErrorBoxOnly_data();
    void failedOpenShowsTheErrorBoxOnly();
    void entryPastTheNinthOpensItsPort_data();
    void entryPastTheNinthOpensItsPort();
    void receivedLinesAreLoggedAndHandled_data();
    void receivedLinesAreLoggedAndHandled();
    void commandsOnTheWire_data();
    void commandsOnTheWire();
    void everySettingOfTheTableHasItsRow_data();
    void everySettingOfTheTableHasItsRow();
    void everyCommandOfTheTableHasItsButton();
    void rawCommandLineIsUpperCase();
    void oversizedRawLineFailsWithNothingSent();
    void lostBoardKeepsThePortOpenState();
    void macGesture_data();
    void macGesture();
    void macGestureTogglesAndRelocksOnReopen();
    void logClearsByButtonAndDoubleClick();
};

void TestSettingsWindow::layoutFollowsTheTables_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("panel");
    QTest::addColumn<QRect>("bounds");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("enabled");

    const auto row = [](const char *name, const char *panel, int x, int y, int w, int h,
                        const QString &text, bool enabled) {
        QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(panel)
                            << QRect(x, y, w, h) << text << enabled;
    };
    row("Panel1", "Form3", 0, 0, 344, 62, QString(), true);
    row("Panel2", "Form3", 0, 62, 344, 408, QString(), true);
    row("Panel3", "Form3", 0, 470, 344, 80, QString(), true);
    row("StatusBar1", "Form3", 0, 550, 344, 20, QString(), true);
    row("Label1", "Panel1", 7, 7, 76, 13, u"USB/Serial Port:"_s, true);
    row("ComboBox1", "Panel1", 7, 26, 90, 21, u"COM1"_s, true);
    row("Button1", "Panel1", 283, 6, 55, 25, u"Abrir"_s, true);
    row("Button2", "Panel1", 283, 31, 55, 25, u"Fechar"_s, false);
    row("Label2", "Panel2", 8, 6, 90, 13, u"Linha de comando:"_s, true);
    row("Edit1", "Panel2", 8, 25, 189, 21, QString(), true);
    row("CheckBox1", "Panel2", 203, 27, 74, 17, u"Add CR+LF"_s, false);
    row("Button3", "Panel2", 283, 23, 55, 25, u"Enviar"_s, false);
    row("Label3", "Panel2", 8, 56, 89, 13, u"Endereço IP Local:"_s, true);
    row("MaskEdit1", "Panel2", 8, 72, 189, 21, u"192.168.0.200"_s, true);
    row("Button4", "Panel2", 223, 70, 55, 25, u"Enviar"_s, false);
    row("Button5", "Panel2", 283, 70, 55, 25, u"Receber"_s, false);
    row("Label4", "Panel2", 8, 96, 79, 13, u"Porta TCP Local:"_s, true);
    row("MaskEdit2", "Panel2", 8, 112, 189, 21, u"2051"_s, true);
    row("Button6", "Panel2", 222, 110, 56, 25, u"Enviar"_s, false);
    row("Button7", "Panel2", 283, 110, 55, 25, u"Receber"_s, false);
    row("Label5", "Panel2", 8, 136, 102, 13, u"Máscara de Sub-rede"_s, true);
    row("MaskEdit3", "Panel2", 8, 152, 189, 21, u"255.255.255.0"_s, true);
    row("Button8", "Panel2", 223, 150, 55, 25, u"Enviar"_s, false);
    row("Button9", "Panel2", 284, 150, 55, 25, u"Receber"_s, false);
    row("Label6", "Panel2", 8, 176, 50, 13, u"Gateway: "_s, true);
    row("MaskEdit4", "Panel2", 8, 192, 189, 21, u"0.0.0.0"_s, true);
    row("Button10", "Panel2", 223, 190, 55, 25, u"Enviar"_s, false);
    row("Button11", "Panel2", 284, 190, 55, 25, u"Receber"_s, false);
    row("Label7", "Panel2", 8, 216, 24, 13, u"DNS:"_s, true);
    row("MaskEdit5", "Panel2", 8, 232, 189, 21, u"0.0.0.0"_s, true);
    row("Button12", "Panel2", 222, 230, 55, 25, u"Enviar"_s, false);
    row("Button13", "Panel2", 283, 230, 55, 25, u"Receber"_s, false);
    row("Label8", "Panel2", 8, 256, 68, 13, u"MAC Address:"_s, false);
    row("MaskEdit6", "Panel2", 8, 274, 189, 21, u"40:D8:55:10:40:00"_s, false);
    row("Button14", "Panel2", 223, 270, 55, 25, u"Enviar"_s, false);
    row("Button15", "Panel2", 284, 270, 55, 25, u"Receber"_s, false);
    row("Button16", "Panel2", 7, 301, 331, 25, u"Versão do Firmware"_s, false);
    row("Button17", "Panel2", 7, 326, 331, 25, u"Modelo da Placa"_s, false);
    row("Button18", "Panel2", 7, 351, 331, 25, u"Retorna parâmetros ao padrão de fábrica"_s, false);
    row("Button19", "Panel2", 7, 376, 331, 25, u"Reinicializa a placa"_s, false);
    row("Memo1", "Panel3", 1, 1, 342, 78, QString(), true);
    row("Button20", "Panel3", 264, 49, 55, 25, u"Limpar"_s, true);
}

void TestSettingsWindow::layoutFollowsTheTables()
{
    QFETCH(QString, name);
    QFETCH(QString, panel);
    QFETCH(QRect, bounds);
    QFETCH(QString, text);
    QFETCH(bool, enabled);

    SettingsFixture f;
    auto *control = f.form->findChild<QWidget *>(name);
    QVERIFY(control);
    QCOMPARE(control->parentWidget()->objectName(), panel);
    QCOMPARE(control->pos(), bounds.topLeft());
    QCOMPARE(control->height(), bounds.height());
    // Labels grow to their text; everything else keeps its width.
    if (auto *box = qobject_cast<QCheckBox *>(control)) {
        // The check box keeps its width, so what must fit is its caption, in the place the style
        // gives it (set narrower where the font is wider).
        QCOMPARE(control->width(), bounds.width());
        QStyleOptionButton option;
        option.initFrom(box);
        option.text = box->text();
        const QRect contents =
            box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box);
        QVERIFY(box->fontMetrics().horizontalAdvance(box->text()) <= contents.width());
    } else if (qobject_cast<QLabel *>(control)) {
        QVERIFY(control->width() >= bounds.width());
        QVERIFY(control->width() >= control->sizeHint().width());
    } else
        QCOMPARE(control->width(), bounds.width());
    QCOMPARE(control->isEnabled(), enabled);

    QString shown;
    if (auto *b = qobject_cast<QAbstractButton *>(control))
        shown = b->text();
    else if (auto *l = qobject_cast<QLabel *>(control))
        shown = l->text();
    else if (auto *e = qobject_cast<QLineEdit *>(control))
        shown = e->text();
    else if (auto *c = qobject_cast<QComboBox *>(control))
        shown = c->currentText();
    else if (auto *m = qobject_cast<QPlainTextEdit *>(control))
        shown = m->toPlainText();
    QCOMPARE(shown, text);
}

void TestSettingsWindow::windowFontsAndTabOrder()
{
    SettingsFixture f;
    QVERIFY(f.show());
    SettingsWindow &form = *f.form;
    QCOMPARE(form.windowTitle(), u"Configurações da Ethernet via USB/Serial"_s);
    QCOMPARE(form.size(), QSize(344, 570));
    QCOMPARE(form.minimumSize(), form.maximumSize());
    QVERIFY(!(form.windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(form.windowFlags() & Qt::WindowMinimizeButtonHint);
    QCOMPARE(form.font(), FormFonts::tahoma());
    QCOMPARE(f.button("Button1")->font(), FormFonts::sansSerif());
    QCOMPARE(f.button("Button2")->font(), FormFonts::tahoma());
    auto *lineEnd = f.control<QCheckBox>("CheckBox1");
    QVERIFY(lineEnd->isChecked());
    QVERIFY(f.control<QStatusBar>("StatusBar1")->currentMessage().isEmpty());

    const QStringList expected = {
        u"ComboBox1"_s, u"Button1"_s,   u"Button2"_s,   u"MaskEdit1"_s, u"MaskEdit5"_s,
        u"MaskEdit2"_s, u"MaskEdit3"_s, u"MaskEdit4"_s, u"Button4"_s,   u"Button5"_s,
        u"Button8"_s,   u"Button9"_s,   u"Button10"_s,  u"Button11"_s,  u"Button12"_s,
        u"Button13"_s,  u"Button6"_s,   u"Button7"_s,   u"Edit1"_s,     u"MaskEdit6"_s,
        u"Button14"_s,  u"Button15"_s,  u"Button16"_s,  u"Button17"_s,  u"Button3"_s,
        u"CheckBox1"_s, u"Button18"_s,  u"Button19"_s,  u"Memo1"_s,     u"Button20"_s};
    QStringList chain;
    QWidget *w = f.portList();
    for (int i = 0; i < 500 && chain.size() < expected.size(); ++i, w = w->nextInFocusChain()) {
        if (expected.contains(w->objectName()) && !chain.contains(w->objectName()))
            chain.append(w->objectName());
    }
    QCOMPARE(chain, expected);

    // The check box only shows how the raw line is sent; nobody can change it.
    QTest::mouseClick(lineEnd, Qt::LeftButton);
    QTest::keyClick(lineEnd, Qt::Key_Space);
    QVERIFY(lineEnd->isChecked());
}

void TestSettingsWindow::portListHoldsTheFixedEntries()
{
    PtyBoard board(100);
    QVERIFY(board.isValid());
    SettingsFixture f;
    QComboBox *list = f.portList();
    QCOMPARE(list->count(), 256);
    QCOMPARE(list->itemText(0), u"COM1"_s);
    QCOMPARE(list->itemText(9), u"COM10"_s);
    QCOMPARE(list->itemText(255), u"COM256"_s);
    QCOMPARE(list->currentIndex(), 0);
    QVERIFY(list->isEditable());
    QCOMPARE(list->itemData(0, Qt::ToolTipRole).toString(), u"/dev/ttyS0"_s);
    QCOMPARE(list->itemData(32, Qt::ToolTipRole).toString(), u"/dev/ttyUSB0"_s);
    QCOMPARE(list->itemData(95, Qt::ToolTipRole).toString(), u"/dev/ttyACM31"_s);
    QCOMPARE(list->itemData(99, Qt::ToolTipRole).toString(), board.devicePath());
}

void TestSettingsWindow::openAndCloseApplyTheEnableSets()
{
    PtyBoard board(101);
    QVERIFY(board.isValid());
    SettingsFixture f;
    QCOMPARE(f.enabledControls(), ClosedSet);

    f.openPort(101);
    QCOMPARE(f.enabledControls(), openSet());
    QCOMPARE(board.openCount(), 2);

    // The selection may change while open; it only counts at the next "Abrir".
    f.portList()->setCurrentIndex(104);
    f.click("Button2");
    QCOMPARE(f.enabledControls(), ClosedSet);
    QCOMPARE(board.openCount(), 1);
    QVERIFY(f.presenter.boxes.isEmpty());
    QVERIFY(f.failures.isEmpty());
}

void TestSettingsWindow::failedOpenShowsTheErrorBoxOnly_data()
{
    QTest::addColumn<QString>("situation");
    QTest::newRow("no device for the port") << u"none"_s;
    QTest::newRow("port held by another program") << u"held"_s;
    QTest::newRow("no entry selected") << u"unselected"_s;
    QTest::newRow("a name typed that is no entry") << u"typed"_s;
}

void TestSettingsWindow::failedOpenShowsTheErrorBoxOnly()
{
    QFETCH(QString, situation);
    PtyBoard board(102);
    QVERIFY(board.isValid());
    QStringList otherFailures;
    EventGuard otherGuard([&](const QString &m) { otherFailures.append(m); });
    SerialLink other(otherGuard);
    SettingsFixture f;

    if (situation == u"none"_s) {
        f.portList()->setCurrentIndex(199); // COM200: neither table nor override has it
    } else if (situation == u"held"_s) {
        other.open(102);
        f.portList()->setCurrentIndex(101);
    } else if (situation == u"unselected"_s) {
        f.portList()->setCurrentIndex(-1); // port number 0, which has no device
    } else {
        SettingsFixture::typeInto(f.portList(), u"nothing"_s); // port number 0 as well
        QCOMPARE(f.portList()->currentText(), u"nothing"_s);
    }
    f.click("Button1");

    QCOMPARE(f.presenter.boxes, (QList<ShownBox>{{ErrorBoxCaption, OpenFailedText}}));
    QCOMPARE(f.enabledControls(), ClosedSet);
    QVERIFY(f.failures.isEmpty());
    QVERIFY(f.logLines().isEmpty());
}

void TestSettingsWindow::entryPastTheNinthOpensItsPort_data()
{
    QTest::addColumn<bool>("typed");
    QTest::newRow("chosen from the list") << false;
    QTest::newRow("its name typed") << true;
}

void TestSettingsWindow::entryPastTheNinthOpensItsPort()
{
    QFETCH(bool, typed);
    PtyBoard board(110);
    QVERIFY(board.isValid());
    SettingsFixture f;
    if (typed) {
        SettingsFixture::typeInto(f.portList(), u"com110"_s);
        QCOMPARE(f.portList()->currentText().toUpper(), u"COM110"_s);
        f.click("Button1");
    } else {
        f.openPort(110);
    }
    QCOMPARE(f.enabledControls(), openSet());
    QVERIFY(board.write("LI10.0.0.10\r\n"));
    QTRY_COMPARE_WITH_TIMEOUT(f.edit("MaskEdit1")->text(), u"10.0.0.10"_s, Patience);
}

void TestSettingsWindow::receivedLinesAreLoggedAndHandled_data()
{
    QTest::addColumn<QList<QByteArray>>("pieces");
    QTest::addColumn<QList<QStringList>>("logAfterEach");
    QTest::addColumn<QStringList>("fields");

    const auto fields = [](std::initializer_list<std::pair<int, QString>> changes) {
        QStringList texts = InitialFields;
        for (const auto &[number, text] : changes)
            texts[number - 1] = text;
        return texts;
    };

    QTest::newRow("one reply in one piece")
        << QList<QByteArray>{"LI10.1.2.3\r\n"} << QList<QStringList>{{u"[Rx] LI10.1.2.3"_s}}
        << fields({{1, u"10.1.2.3"_s}});
    QTest::newRow("one reply in several pieces")
        << QList<QByteArray>{"LP", "20", "52\r", "\n"}
        << QList<QStringList>{{}, {}, {}, {u"[Rx] LP2052"_s}} << fields({{2, u"2052"_s}});
    QTest::newRow("two replies back to back")
        << QList<QByteArray>{"LI1.1.1.1\r\nSM255.0.0.0\r\n"}
        << QList<QStringList>{{u"[Rx] LI1.1.1.1"_s, u"[Rx] SM255.0.0.0"_s}}
        << fields({{1, u"1.1.1.1"_s}, {3, u"255.0.0.0"_s}});
    QTest::newRow("LF without CR")
        << QList<QByteArray>{"GW10.0.0.1\n"} << QList<QStringList>{{u"[Rx] GW10.0.0.1"_s}}
        << fields({{4, u"10.0.0.1"_s}});
    QTest::newRow("CR in the middle")
        << QList<QByteArray>{"DS8.8.8.8\rjunk\n"} << QList<QStringList>{{u"[Rx] DS8.8.8.8"_s}}
        << fields({{5, u"8.8.8.8"_s}});
    QTest::newRow("tail kept for the next line")
        << QList<QByteArray>{"LI1\r\nSM2", "55\r\n"}
        << QList<QStringList>{{u"[Rx] LI1"_s}, {u"[Rx] LI1"_s, u"[Rx] SM255"_s}}
        << fields({{1, u"1"_s}, {3, u"255"_s}});
    QTest::newRow("MAC address while its editing is locked")
        << QList<QByteArray>{"MC00:11:22:33:44:55\r\n"}
        << QList<QStringList>{{u"[Rx] MC00:11:22:33:44:55"_s}}
        << fields({{6, u"00:11:22:33:44:55"_s}});
    QTest::newRow("code alone empties its field")
        << QList<QByteArray>{"LI\r\n"} << QList<QStringList>{{u"[Rx] LI"_s}}
        << fields({{1, QString()}});
    QTest::newRow("lines that change no field")
        << QList<QByteArray>{"VR1.2\r\nli9\r\n\r\n\nM\r\nRH\r\n"}
        << QList<QStringList>{{u"[Rx] VR1.2"_s, u"[Rx] li9"_s, u"[Rx] "_s, u"[Rx] "_s, u"[Rx] M"_s,
                               u"[Rx] RH"_s}}
        << InitialFields;
}

void TestSettingsWindow::receivedLinesAreLoggedAndHandled()
{
    QFETCH(QList<QByteArray>, pieces);
    QFETCH(QList<QStringList>, logAfterEach);
    QFETCH(QStringList, fields);

    PtyBoard board(101);
    QVERIFY(board.isValid());
    SettingsFixture f;
    f.openPort(101);
    QVERIFY(f.link()->isOpen());

    QByteArray sent;
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        QVERIFY(board.write(pieces.at(i)));
        sent += pieces.at(i);
        // Until its LF a reply only waits in the input; after it, nothing of it stays.
        const qsizetype tail = sent.size() - (sent.lastIndexOf('\n') + 1);
        QTRY_VERIFY_WITH_TIMEOUT(
            f.logLines() == logAfterEach.at(i) && f.link()->pendingInput() == tail, Patience);
    }
    QCOMPARE(f.fieldTexts(), fields);
    QVERIFY(f.failures.isEmpty());
}

void TestSettingsWindow::commandsOnTheWire_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("log");
    QTest::addColumn<QByteArray>("wire");

    const auto row = [](const char *tag, const char *button, const QString &log,
                        const QByteArray &wire) {
        QTest::newRow(tag) << QString::fromLatin1(button) << QString() << QString() << log << wire;
    };
    row("set local IP", "Button4", u"[Tx] LI192.168.0.200"_s, "LI192.168.0.200\r\n");
    row("query local IP", "Button5", u"[Tx] LI"_s, "LI\r\n");
    row("set local port", "Button6", u"[Tx] LP2051"_s, "LP2051\r\n");
    row("query local port", "Button7", u"[Tx] LP"_s, "LP\r\n");
    row("set subnet mask", "Button8", u"[Tx] SM255.255.255.0"_s, "SM255.255.255.0\r\n");
    row("query subnet mask", "Button9", u"[Tx] SM"_s, "SM\r\n");
    row("set gateway", "Button10", u"[Tx] GW0.0.0.0"_s, "GW0.0.0.0\r\n");
    row("query gateway", "Button11", u"[Tx] GW"_s, "GW\r\n");
    row("set DNS", "Button12", u"[Tx] DS0.0.0.0"_s, "DS0.0.0.0\r\n");
    row("query DNS", "Button13", u"[Tx] DS"_s, "DS\r\n");
    row("set MAC", "Button14", u"[Tx] MC40:D8:55:10:40:00"_s, "MC40:D8:55:10:40:00\r\n");
    row("query MAC", "Button15", u"[Tx] MC"_s, "MC\r\n");
    row("firmware version", "Button16", u"[Tx] VR"_s, "VR\r\n");
    row("board model", "Button17", u"[Tx] MN"_s, "MN\r\n");
    row("factory settings", "Button18", u"[Tx] FR"_s, "FR\r\n");
    row("restart", "Button19", u"[Tx] RT"_s, "RT\r\n");
    QTest::newRow("empty field sends the bare code")
        << u"Button8"_s << u"MaskEdit3"_s << QString() << u"[Tx] SM"_s << QByteArray("SM\r\n");
    QTest::newRow("value as typed, in the wire's code page")
        << u"Button12"_s << u"MaskEdit5"_s << u" dns é "_s << u"[Tx] DS dns é "_s
        << QByteArray("DS dns \xE9 \r\n");
}

void TestSettingsWindow::commandsOnTheWire()
{
    QFETCH(QString, button);
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, log);
    QFETCH(QByteArray, wire);

    PtyBoard board(101);
    QVERIFY(board.isValid());
    SettingsFixture f;
    QVERIFY(f.show());
    f.openPort(101);
    if (button == u"Button14"_s)
        gesture(*f.form, UnlockPair);
    if (!field.isEmpty())
        SettingsFixture::typeInto(f.edit(qPrintable(field)), text);

    auto *control = f.button(qPrintable(button));
    QVERIFY(control && control->isEnabled());
    QTest::mouseClick(control, Qt::LeftButton);
    QCOMPARE(f.logLines(), QStringList{log});
    QTRY_COMPARE_WITH_TIMEOUT(board.received(), wire, Patience);
    // A send changes neither the fields nor the window's state.
    QCOMPARE(f.enabledControls(), openSet(button == u"Button14"_s));
    QVERIFY(f.failures.isEmpty());
}

void TestSettingsWindow::everySettingOfTheTableHasItsRow_data()
{
    QTest::addColumn<QString>("code");
    for (const NetworkSettingsProtocol::Setting &setting : NetworkSettingsProtocol::settings())
        QTest::newRow(qPrintable(setting.code)) << setting.code;
}

void TestSettingsWindow::everySettingOfTheTableHasItsRow()
{
    QFETCH(QString, code);
    const auto *setting = NetworkSettingsProtocol::settingWithCode(code);
    QVERIFY(setting);
    PtyBoard board(101);
    QVERIFY(board.isValid());
    SettingsFixture f;
    QVERIFY(f.show());

    // Its field, with its label and the two buttons beside it on the same row.
    QLineEdit *field = f.edit(qPrintable(u"MaskEdit%1"_s.arg(setting->field)));
    QCOMPARE(field->text(), setting->defaultText);
    const auto onItsRow = [&](QWidget *w) {
        const int middle = w->geometry().center().y();
        return w->parentWidget() == field->parentWidget() && middle >= field->geometry().top() &&
               middle <= field->geometry().bottom();
    };
    QStringList captions;
    for (auto *b : f.form->findChildren<QPushButton *>()) {
        if (onItsRow(b))
            captions.append(b->text());
    }
    QCOMPARE(captions, (QStringList{u"Enviar"_s, u"Receber"_s}));
    QList<QLabel *> labels;
    for (auto *l : f.form->findChildren<QLabel *>()) {
        if (l->text() == setting->label)
            labels.append(l);
    }
    QCOMPARE(labels.size(), 1);
    QVERIFY(labels[0]->geometry().bottom() <= field->geometry().top());

    f.openPort(101);
    if (setting->guarded) {
        QVERIFY(!field->isEnabled());
        gesture(*f.form, UnlockPair);
    }
    QVERIFY(field->isEnabled());
    QPushButton *setButton = nullptr;
    QPushButton *queryButton = nullptr;
    for (auto *b : f.form->findChildren<QPushButton *>()) {
        if (onItsRow(b))
            (b->text() == u"Enviar"_s ? setButton : queryButton) = b;
    }
    SettingsFixture::typeInto(field, u"X1"_s);
    QTest::mouseClick(setButton, Qt::LeftButton);
    QTest::mouseClick(queryButton, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(board.received(), (code + u"X1\r\n"_s + code + u"\r\n"_s).toLatin1(),
                              Patience);
    QVERIFY(board.write((code + u"Y2\r\n"_s).toLatin1()));
    QTRY_COMPARE_WITH_TIMEOUT(field->text(), u"Y2"_s, Patience);
    QVERIFY(f.failures.isEmpty());
}

void TestSettingsWindow::everyCommandOfTheTableHasItsButton()
{
    PtyBoard board(101);
    QVERIFY(board.isValid());
    SettingsFixture f;
    QVERIFY(f.show());
    f.openPort(101);
    QByteArray expected;
    for (const NetworkSettingsProtocol::Command &command : NetworkSettingsProtocol::commands()) {
        QList<QPushButton *> buttons;
        for (auto *b : f.form->findChildren<QPushButton *>()) {
            if (b->text() == command.caption)
                buttons.append(b);
        }
        QCOMPARE(buttons.size(), 1);
        QTest::mouseClick(buttons[0], Qt::LeftButton);
        expected += (command.code + u"\r\n"_s).toLatin1();
    }
    QTRY_COMPARE_WITH_TIMEOUT(board.received(), expected, Patience);
    QVERIFY(f.failures.isEmpty());
}

void TestSettingsWindow::rawCommandLineIsUpperCase()
{
    PtyBoard board(101);
    QVERIFY(board.isValid());
    SettingsFixture f;
    QVERIFY(f.show());
    f.openPort(101);

    QLineEdit *commandLine = f.edit("Edit1");
    QTest::keyClicks(commandLine, u"lp2051 ab"_s);
    QCOMPARE(commandLine->text(), u"LP2051 AB"_s);
    QGuiApplication::clipboard()->setText(u"çx"_s);
    QTest::keyClick(commandLine, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(commandLine->text(), u"LP2051 ABÇX"_s);
    f.click("Button3");
    QCOMPARE(f.logLines(), QStringList{u"[Tx] LP2051 ABÇX"_s});
    QTRY_COMPARE_WITH_TIMEOUT(board.received(), QByteArray("LP2051 AB\xC7X\r\n"), Patience);
    QCOMPARE(commandLine->text(), u"LP2051 ABÇX"_s); // kept after sending

    // An empty line is sent as CR LF alone.
    SettingsFixture::typeInto(commandLine, QString());
    QVERIFY(commandLine->text().isEmpty());
    f.click("Button3");
    QCOMPARE(f.logLines(), (QStringList{u"[Tx] LP2051 ABÇX"_s, u"[Tx] "_s}));
    QTRY_COMPARE_WITH_TIMEOUT(board.received(), QByteArray("LP2051 AB\xC7X\r\n\r\n"), Patience);
    QVERIFY(f.failures.isEmpty());
}

void TestSettingsWindow::oversizedRawLineFailsWithNothingSent()
{
    PtyBoard board(101);
    QVERIFY(board.isValid());
    SettingsFixture f;
    f.openPort(101);
    const QString line(SerialLink::OutputQueueSize, u'A'); // with CR LF, two bytes too many
    QGuiApplication::clipboard()->setText(line);
    QTest::keyClick(f.edit("Edit1"), Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(f.edit("Edit1")->text(), line);

    f.click("Button3");
    QCOMPARE(f.failures, QStringList{u"Output buffer is full. Please check comm status."_s});
    QCOMPARE(f.logLines(), QStringList{u"[Tx] "_s + line}); // logged before the send
    QCOMPARE(f.enabledControls(), openSet());

    f.click("Button17");
    QTRY_COMPARE_WITH_TIMEOUT(board.received(), QByteArray("MN\r\n"), Patience);
}

void TestSettingsWindow::lostBoardKeepsThePortOpenState()
{
    PtyBoard board(101);
    QVERIFY(board.isValid());
    SettingsFixture f;
    f.openPort(101);

    board.closeFarSide();
    QTRY_COMPARE_WITH_TIMEOUT(f.failures.size(), 1, Patience);
    QTRY_COMPARE_WITH_TIMEOUT(board.openCount(), 1, Patience);
    for (int i = 0; i < 200; ++i)
        QCoreApplication::processEvents();
    QCOMPARE(f.failures.size(), 1);
    QCOMPARE(f.enabledControls(), openSet());

    f.click("Button5");
    QCOMPARE(f.logLines(), QStringList{u"[Tx] LI"_s});
    QCOMPARE(f.failures.size(), 2);
    QCOMPARE(f.failures.at(1), u"Output buffer is full. Please check comm status."_s);

    f.click("Button2");
    QCOMPARE(f.enabledControls(), ClosedSet);
    QCOMPARE(f.failures.size(), 2);
    QVERIFY(f.presenter.boxes.isEmpty());
}

void TestSettingsWindow::macGesture_data()
{
    QTest::addColumn<bool>("portOpen");
    QTest::addColumn<Qt::KeyboardModifiers>("held");
    QTest::addColumn<bool>("onLabel");
    QTest::addColumn<bool>("unlocked");

    QTest::newRow("open, both keys") << true << UnlockPair << false << true;
    QTest::newRow("open, both keys and Alt")
        << true << (UnlockPair | Qt::AltModifier) << false << true;
    QTest::newRow("open, Ctrl only")
        << true << Qt::KeyboardModifiers(Qt::ControlModifier) << false << false;
    QTest::newRow("open, Shift only")
        << true << Qt::KeyboardModifiers(Qt::ShiftModifier) << false << false;
    QTest::newRow("open, neither") << true << Qt::KeyboardModifiers() << false << false;
    QTest::newRow("open, Ctrl and Alt")
        << true << (Qt::ControlModifier | Qt::AltModifier) << false << false;
    QTest::newRow("open, both keys, on the label") << true << UnlockPair << true << false;
    QTest::newRow("closed, both keys") << false << UnlockPair << false << false;
}

void TestSettingsWindow::macGesture()
{
    QFETCH(bool, portOpen);
    QFETCH(Qt::KeyboardModifiers, held);
    QFETCH(bool, onLabel);
    QFETCH(bool, unlocked);

    PtyBoard board(101);
    QVERIFY(board.isValid());
    SettingsFixture f;
    QVERIFY(f.show());
    if (portOpen)
        f.openPort(101);
    const QStringList before = f.enabledControls();

    gesture(*f.form, held, onLabel ? f.control("Label1") : nullptr);
    QCOMPARE(f.control("Label8")->isEnabled(), unlocked);
    QCOMPARE(f.edit("MaskEdit6")->isEnabled(), unlocked);
    QCOMPARE(f.button("Button14")->isEnabled(), unlocked);
    if (!unlocked)
        QCOMPARE(f.enabledControls(), before);
    QVERIFY(f.failures.isEmpty());
    QVERIFY(f.presenter.boxes.isEmpty());
}

void TestSettingsWindow::macGestureTogglesAndRelocksOnReopen()
{
    PtyBoard board(101);
    QVERIFY(board.isValid());
    SettingsFixture f;
    QVERIFY(f.show());
    f.openPort(101);

    gesture(*f.form, UnlockPair);
    QCOMPARE(f.enabledControls(), openSet(true));
    gesture(*f.form, UnlockPair);
    QCOMPARE(f.enabledControls(), openSet(false));
    gesture(*f.form, UnlockPair);
    QCOMPARE(f.enabledControls(), openSet(true));

    f.click("Button2");
    QCOMPARE(f.enabledControls(), ClosedSet);
    f.click("Button1");
    QCOMPARE(f.enabledControls(), openSet(false));
    QVERIFY(f.button("Button15")->isEnabled());
}

void TestSettingsWindow::logClearsByButtonAndDoubleClick()
{
    PtyBoard board(101);
    QVERIFY(board.isValid());
    SettingsFixture f;
    QVERIFY(f.show());

    // The log is not read-only: the user may type into it.
    QTest::keyClicks(f.log(), u"typed while closed"_s);
    QCOMPARE(f.logLines(), QStringList{u"typed while closed"_s});
    f.click("Button20");
    QVERIFY(f.logLines().isEmpty());

    f.openPort(101);
    f.click("Button16");
    QCOMPARE(f.logLines(), QStringList{u"[Tx] VR"_s});
    QTest::mouseDClick(f.log()->viewport(), Qt::LeftButton);
    QVERIFY(f.logLines().isEmpty());
    f.click("Button17");
    QCOMPARE(f.logLines(), QStringList{u"[Tx] MN"_s});
    f.click("Button20");
    QVERIFY(f.logLines().isEmpty());

    f.click("Button2");
    QTest::keyClicks(f.log(), u"again"_s);
    QCOMPARE(f.logLines(), QStringList{u"again"_s});
    QTest::mouseDClick(f.log()->viewport(), Qt::LeftButton);
    QVERIFY(f.logLines().isEmpty());
}

QTEST_MAIN(TestSettingsWindow)
#include "tst_settings_window.moc"
