// The console window as the technician sees it: its layout, its start state, and every step of
// the connection to a board on 127.0.0.1 in the status bar, the controls and the boxes.
#include "console_fixture.h"
#include "loopback_peer.h"
#include "radio_group.h"
#include "traffic_log.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>

#include <netdb.h>

namespace {

const QString OpenFailed = u"Não foi possível abrir o socket."_qs;

QList<QPushButton *> linkedButtons(const ConsoleWindow &form)
{
    QList<QPushButton *> buttons;
    for (int n = 2; n <= 25; ++n)
        buttons << form.findChild<QPushButton *>(u"Button%1"_qs.arg(n));
    return buttons;
}

bool inConnectedState(const ConsoleWindow &form)
{
    if (form.Button1->isEnabled())
        return false;
    for (QPushButton *b : linkedButtons(form)) {
        if (!b->isEnabled())
            return false;
    }
    return true;
}

bool inDisconnectedState(const ConsoleWindow &form)
{
    if (!form.Button1->isEnabled())
        return false;
    for (QPushButton *b : linkedButtons(form)) {
        if (b->isEnabled())
            return false;
    }
    return true;
}

} // namespace

class ConsoleWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void window();
    void controls_data();
    void controls();
    void pages();
    void focusOrder();
    void startState();
    void successfulConnection();
    void refusedConnection();
    void lookupFailure();
    void openFailures_data();
    void openFailures();
    void boardCloses();
    void boardResets();
    void closeByFechar();
    void receivedBlock();
    void readWithNothingPending();
    void dotsCountWhileTheConnectIsPending();
    void enterInTheCommandLine();
    void clearingTheLog();
};

void ConsoleWindowTest::window()
{
    ConsoleFixture c;
    QCOMPARE(c.form.windowTitle(),
             u"Revedar U/D Evar-Uzizid p/ Dadur Edozu-DU 4 Ravuro, Version 1.0.0.0, By Velmora"_qs);
    QCOMPARE(c.form.centralWidget()->size(), QSize(634, 432));
    QCOMPARE(c.form.minimumSize(), c.form.maximumSize()); // the user cannot resize it
    QVERIFY(!(c.form.windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(c.form.windowFlags() & Qt::WindowMinimizeButtonHint);
    QCOMPARE(c.form.font().family(), u"MS Sans Serif"_qs);
    QCOMPARE(c.form.font().pixelSize(), 11);
    QCOMPARE(c.form.Memo1->font().family(), u"Courier New"_qs);
    QCOMPARE(c.form.Memo1->font().pixelSize(), 11);
    QVERIFY(!c.form.Memo1->isReadOnly());
    QCOMPARE(c.form.Memo1->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(c.form.Memo1->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(c.form.Memo1->lineWrapMode(), QPlainTextEdit::WidgetWidth);

    // The menu bar: File with Exit, the settings entry with no drop-down, Help with About.
    const QList<QAction *> bar = c.form.MainMenu1->actions();
    QCOMPARE(bar.size(), 3);
    QCOMPARE(bar[0]->text(), u"&Arquivo"_qs);
    QCOMPARE(bar[0]->menu()->actions().size(), 1);
    QCOMPARE(bar[0]->menu()->actions()[0]->text(), u"&Sair"_qs);
    QCOMPARE(bar[1]->text(), u"&Configuração Ethernet"_qs);
    QVERIFY(!bar[1]->menu());
    QCOMPARE(bar[2]->text(), u"A&juda"_qs);
    QCOMPARE(bar[2]->menu()->actions()[0]->text(), u"S&obre..."_qs);
    QCOMPARE(c.form.Timer1->interval(), 1000);
    QVERIFY(!c.form.Timer1->isActive());
}

void ConsoleWindowTest::controls_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("enabled");
    const auto row = [](const char *name, const char *parent, QRect geometry, const QString &text, bool enabled) {
        QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(parent) << geometry << text
                            << enabled;
    };
    row("pnl1", "client", {0, 0, 634, 62}, QString(), true);
    row("lblPortaSerial", "pnl1", {8, 12, 62, 13}, u"Endereço IP:"_qs, true);
    row("lblTaxaDados", "pnl1", {152, 12, 52, 13}, u"Porta TCP:"_qs, true);
    row("MaskEdit1", "pnl1", {8, 27, 129, 21}, u"192.168.0.200"_qs, true);
    row("MaskEdit2", "pnl1", {152, 27, 73, 21}, u"2051"_qs, true);
    row("Button1", "pnl1", {556, 5, 70, 25}, u"Abrir"_qs, true);
    row("Button2", "pnl1", {556, 30, 70, 25}, u"Fechar"_qs, false);
    row("pnl2", "client", {0, 62, 634, 264}, QString(), true);
    row("lbl4", "pnl2", {8, 8, 91, 13}, u"Linha de comando:"_qs, true);
    row("Edit1", "pnl2", {9, 27, 541, 21}, QString(), true);
    row("Button3", "pnl2", {556, 25, 70, 25}, u"Enviar"_qs, false);
    row("bvl1", "pnl2", {8, 56, 618, 9}, QString(), true);
    row("pgc1", "pnl2", {8, 65, 620, 129}, QString(), true);
    row("bvl2", "pnl2", {8, 200, 618, 9}, QString(), true);
    row("Button24", "pnl2", {8, 208, 618, 25}, u"Retorna parâmetros ao padrão de fábrica"_qs, false);
    row("Button25", "pnl2", {8, 233, 618, 25}, u"Reinicializa a placa"_qs, false);
    row("Memo1", "client", {0, 326, 634, 87}, QString(), true);
    row("Button26", "client", {536, 382, 70, 25}, u"Limpar"_qs, true);
    row("StatusBar1", "client", {0, 413, 634, 19}, QString(), true);
}

void ConsoleWindowTest::controls()
{
    QFETCH(QString, name);
    QFETCH(QString, parent);
    QFETCH(QRect, geometry);
    QFETCH(QString, text);
    QFETCH(bool, enabled);
    ConsoleFixture c;
    auto *control = c.form.findChild<QWidget *>(name);
    QVERIFY(control);
    QCOMPARE(control->parentWidget()->objectName(), parent);
    QCOMPARE(control->isEnabled(), enabled);
    if (auto *label = qobject_cast<QLabel *>(control)) {
        // Labels size themselves to their text: the position and height are fixed.
        QCOMPARE(label->pos(), geometry.topLeft());
        QCOMPARE(label->height(), geometry.height());
        QVERIFY(label->width() >= geometry.width());
        QVERIFY(label->width() >= label->sizeHint().width());
        QCOMPARE(label->text(), text);
        return;
    }
    QCOMPARE(control->geometry(), geometry);
    if (auto *button = qobject_cast<QPushButton *>(control))
        QCOMPARE(button->text(), text);
    else if (auto *edit = qobject_cast<QLineEdit *>(control))
        QCOMPARE(edit->text(), text);
}

void ConsoleWindowTest::pages()
{
    ConsoleFixture c;
    const QStringList tabs = {u"Parâmetros"_qs, u"Saída 1"_qs, u"Saída 2"_qs, u"Saída 3"_qs, u"Saída 4"_qs};
    const QStringList pageNames = {u"ts5"_qs, u"ts1"_qs, u"ts2"_qs, u"ts3"_qs, u"ts4"_qs};
    QCOMPARE(c.form.pgc1->count(), 5);
    for (int p = 0; p < 5; ++p) {
        QCOMPARE(c.form.pgc1->tabText(p), tabs[p]);
        QWidget *page = c.form.pgc1->widget(p);
        QCOMPARE(page->objectName(), pageNames[p]);
        for (int row = 0; row < 2; ++row) {
            auto *group = page->findChild<RadioGroup *>(u"RadioGroup%1"_qs.arg(2 * p + row + 1));
            QVERIFY(group);
            QCOMPARE(group->geometry(), QRect(3, row == 0 ? 3 : 50, 490, 41));
            QCOMPARE(group->itemIndex(), 0);
            QVERIFY(group->isEnabled());
            const int write = 4 * p + 2 * row + 4;
            auto *send = page->findChild<QPushButton *>(u"Button%1"_qs.arg(write));
            auto *receive = page->findChild<QPushButton *>(u"Button%1"_qs.arg(write + 1));
            QVERIFY(send && receive);
            QCOMPARE(send->text(), u"Enviar"_qs);
            QCOMPARE(receive->text(), u"Receber"_qs);
            QCOMPARE(send->geometry(), QRect(499, row == 0 ? 13 : 61, 55, 25));
            QCOMPARE(receive->geometry(), QRect(554, row == 0 ? 13 : 61, 55, 25));
        }
    }
    // Captions, items and columns of each group by its place.
    QCOMPARE(c.form.RadioGroup1->title(), u" Estado dos Relés na Energização - Endereço lógico #52 "_qs);
    QCOMPARE(c.form.RadioGroup1->items(),
             (QStringList{u"Todos Desligados"_qs, u"Todos Ligados"_qs, u"Memorizados"_qs}));
    QCOMPARE(c.form.RadioGroup1->columns(), 3);
    QCOMPARE(c.form.RadioGroup2->title(), u" Reconhecimento de comando (Acknowledge) - Endereço lógico #53 "_qs);
    QCOMPARE(c.form.RadioGroup2->items(), (QStringList{u"Desabilitado"_qs, u"Habilitado"_qs}));
    for (int n = 1; n <= 4; ++n) {
        auto *relay = c.form.findChild<RadioGroup *>(u"RadioGroup%1"_qs.arg(2 * n + 1));
        auto *led = c.form.findChild<RadioGroup *>(u"RadioGroup%1"_qs.arg(2 * n + 2));
        QCOMPARE(relay->title(), u" Estado do relé - Endereço lógico #%1 "_qs.arg(n));
        QCOMPARE(relay->items(), (QStringList{u"Desligado"_qs, u"Ligado"_qs}));
        QCOMPARE(led->title(), u" Lógica de sinalização do estado do relé - Endereço lógico #%1 "_qs.arg(20 + n));
        QCOMPARE(led->items(), (QStringList{u"Negativa (LED aceso = Relé desligado)"_qs,
                                            u"Positiva (LED aceso = Relé ligado)"_qs}));
        QCOMPARE(led->columns(), 2);
    }
}

void ConsoleWindowTest::focusOrder()
{
    ConsoleFixture c;
    // In the connected state every button takes focus, so the whole chain shows.
    c.form.ClientSocket1Connect();
    QStringList chain;
    QWidget *w = c.form.Button1;
    for (int i = 0; i < 200; ++i) {
        QWidget *owner = w;
        if (!(w->focusPolicy() & Qt::TabFocus)) {
            w = w->nextInFocusChain();
            if (w == c.form.Button1)
                break;
            continue;
        }
        if (qobject_cast<QRadioButton *>(w))
            owner = w->parentWidget();
        const QString name = owner->objectName();
        if (!name.isEmpty() && (chain.isEmpty() || chain.last() != name))
            chain << name;
        w = w->nextInFocusChain();
        if (w == c.form.Button1)
            break;
    }
    const QStringList expected = {
        u"Button1"_qs,      u"Button2"_qs,      u"MaskEdit1"_qs,    u"MaskEdit2"_qs,    u"Edit1"_qs,
        u"Button3"_qs,      u"Button24"_qs,     u"Button25"_qs,     u"pgc1"_qs,         u"RadioGroup2"_qs,
        u"RadioGroup1"_qs,  u"Button4"_qs,      u"Button5"_qs,      u"Button6"_qs,      u"Button7"_qs,
        u"RadioGroup4"_qs,  u"RadioGroup3"_qs,  u"Button8"_qs,      u"Button9"_qs,      u"Button10"_qs,
        u"Button11"_qs,     u"RadioGroup5"_qs,  u"RadioGroup6"_qs,  u"Button12"_qs,     u"Button13"_qs,
        u"Button14"_qs,     u"Button15"_qs,     u"RadioGroup7"_qs,  u"RadioGroup8"_qs,  u"Button16"_qs,
        u"Button17"_qs,     u"Button18"_qs,     u"Button19"_qs,     u"RadioGroup9"_qs,  u"RadioGroup10"_qs,
        u"Button20"_qs,     u"Button21"_qs,     u"Button22"_qs,     u"Button23"_qs,     u"Memo1"_qs,
        u"Button26"_qs};
    QStringList ours;
    for (const QString &name : chain) {
        if (expected.contains(name))
            ours << name;
    }
    for (qsizetype i = 0; i < std::min(ours.size(), expected.size()); ++i)
        QCOMPARE(ours[i], expected[i]);
    QCOMPARE(ours.size(), expected.size());
}

void ConsoleWindowTest::startState()
{
    ConsoleFixture c;
    QCOMPARE(c.form.pgc1->currentWidget(), c.form.ts5);
    QVERIFY(inDisconnectedState(c.form));
    QCOMPARE(c.form.Memo1->toPlainText(), QString());
    QCOMPARE(c.form.statusText(), QString());
    QCOMPARE(c.form.Edit1->text(), QString());
    for (int n = 1; n <= 10; ++n)
        QCOMPARE(c.form.findChild<RadioGroup *>(u"RadioGroup%1"_qs.arg(n))->itemIndex(), 0);
    // The radio groups, the edits and the pages answer in the disconnected state too.
    c.form.pgc1->setCurrentIndex(1);
    QTest::mouseClick(c.form.RadioGroup3->buttons()[1], Qt::LeftButton, {}, QPoint(8, 11));
    QCOMPARE(c.form.RadioGroup3->itemIndex(), 1);
    QTest::keyClicks(c.form.MaskEdit2, u"0"_qs);
    QCOMPARE(c.form.MaskEdit2->text(), u"20510"_qs);
}

void ConsoleWindowTest::successfulConnection()
{
    BoardPeer board;
    ConsoleFixture c;
    // Which state the controls are in as each status text appears.
    QList<bool> connectedAt;
    QObject::connect(c.form.StatusBar1, &QStatusBar::messageChanged, &c.form,
                     [&] { connectedAt << !c.form.Button1->isEnabled(); });
    QVERIFY(c.connectTo(board.port()));
    QCOMPARE(c.statusTexts(), (QStringList{u"Socket lookup..."_qs, u"Socket connecting"_qs,
                                           u"Socket connected..."_qs, u"Socket write..."_qs}));
    // The state changes right after "Socket connected..." is shown, and not before.
    QCOMPARE(connectedAt, (QList<bool>{false, false, false, true}));
    QVERIFY(inConnectedState(c.form));
    QVERIFY(!c.form.Timer1->isActive());
    QVERIFY(board.waitForClient());
    QTest::qWait(20);
    QVERIFY(c.presenter.boxes.isEmpty());
}

void ConsoleWindowTest::refusedConnection()
{
    ConsoleFixture c;
    c.form.MaskEdit1->setText(u"127.0.0.1"_qs);
    c.form.MaskEdit2->setText(QString::number(refusingPort()));
    QTest::mouseClick(c.form.Button1, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(c.presenter.boxes.size(), 1, 5000);
    QCOMPARE(c.statusTexts(), (QStringList{u"Socket lookup..."_qs, u"Socket connecting"_qs, u"Socket error..."_qs}));
    QCOMPARE(c.presenter.boxes.first(),
             (ShownBox{u"VelmoraBoardTool"_qs, u"Asynchronous socket error %1."_qs.arg(ECONNREFUSED)}));
    QVERIFY(!c.form.Timer1->isActive());
    QVERIFY(inDisconnectedState(c.form));
}

void ConsoleWindowTest::lookupFailure()
{
    ConsoleFixture c;
    c.form.MaskEdit1->setText(u"a..b"_qs);
    QTest::mouseClick(c.form.Button1, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(c.presenter.boxes.size(), 1, 5000);
    QCOMPARE(c.statusTexts(),
             (QStringList{u"Socket lookup..."_qs, u"Socket error..."_qs, u"Socket disconnected..."_qs}));
    // The text ends in a quote, so no "." is added.
    QCOMPARE(c.presenter.boxes.first().text, u"Windows socket error: %1 (%2), on API 'ASync Lookup'"_qs
                                                 .arg(QString::fromLocal8Bit(gai_strerror(EAI_NONAME)))
                                                 .arg(EAI_NONAME));
    QVERIFY(inDisconnectedState(c.form));
}

void ConsoleWindowTest::openFailures_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QStringList>("statuses");
    const QStringList none;
    QTest::newRow("port not a number") << u"127.0.0.1"_qs << u"abc"_qs << none;
    QTest::newRow("empty port") << u"127.0.0.1"_qs << QString() << none;
    QTest::newRow("port blank") << u"127.0.0.1"_qs << u" "_qs << none;
    QTest::newRow("port above 65535") << u"127.0.0.1"_qs << u"70000"_qs << none;
    QTest::newRow("negative port") << u"127.0.0.1"_qs << u"-1"_qs << none;
    QTest::newRow("empty host") << QString() << u"2051"_qs
                                << QStringList{u"Socket lookup..."_qs, u"Socket error..."_qs,
                                               u"Socket disconnected..."_qs};
}

void ConsoleWindowTest::openFailures()
{
    QFETCH(QString, host);
    QFETCH(QString, port);
    QFETCH(QStringList, statuses);
    ConsoleFixture c;
    c.form.MaskEdit1->setText(host);
    c.form.MaskEdit2->setText(port);
    QTest::mouseClick(c.form.Button1, Qt::LeftButton);
    QCOMPARE(c.presenter.boxes, (QList<ShownBox>{{u"Revedar U/D Evar-Uzizid"_qs, OpenFailed}}));
    QCOMPARE(c.statusTexts(), statuses);
    QVERIFY(inDisconnectedState(c.form));
    QCOMPARE(c.form.ClientSocket1->state(), ClientSocket::State::Idle);
    QTest::qWait(20);
    QCOMPARE(c.presenter.boxes.size(), 1); // nothing follows in the failure report
}

void ConsoleWindowTest::boardCloses()
{
    BoardPeer board;
    ConsoleFixture c;
    QVERIFY(c.connectTo(board.port()));
    QVERIFY(board.waitForClient());
    board.closeConnection();
    QTRY_VERIFY_WITH_TIMEOUT(inDisconnectedState(c.form), 5000);
    QCOMPARE(c.statusTexts().last(), u"Socket disconnected..."_qs);
    QTest::qWait(20);
    QVERIFY(c.presenter.boxes.isEmpty());
}

void ConsoleWindowTest::boardResets()
{
    BoardPeer board;
    ConsoleFixture c;
    QVERIFY(c.connectTo(board.port()));
    QVERIFY(board.waitForClient());
    c.statuses.clear();
    board.resetConnection();
    QTRY_COMPARE_WITH_TIMEOUT(c.presenter.boxes.size(), 1, 5000);
    QCOMPARE(c.statusTexts(), (QStringList{u"Socket error..."_qs, u"Socket disconnected..."_qs}));
    QCOMPARE(c.presenter.boxes.first(),
             (ShownBox{u"VelmoraBoardTool"_qs, u"Asynchronous socket error %1."_qs.arg(ECONNRESET)}));
    QVERIFY(inDisconnectedState(c.form));
}

void ConsoleWindowTest::closeByFechar()
{
    BoardPeer board;
    ConsoleFixture c;
    QVERIFY(c.connectTo(board.port()));
    QVERIFY(board.waitForClient());
    QTest::mouseClick(c.form.Button2, Qt::LeftButton);
    QCOMPARE(c.form.statusText(), u"Socket disconnected..."_qs);
    QVERIFY(inDisconnectedState(c.form));
    QVERIFY(board.clientSawClose());
    QTest::qWait(20);
    QVERIFY(c.presenter.boxes.isEmpty());

    // From the idle state a new "Abrir" starts afresh.
    BoardPeer second;
    QVERIFY(c.connectTo(second.port()));
    QVERIFY(second.waitForClient());
}

void ConsoleWindowTest::receivedBlock()
{
    BoardPeer board;
    ConsoleFixture c;
    QVERIFY(c.connectTo(board.port()));
    QVERIFY(board.waitForClient());
    board.send("<b>x</b> 3;1;\r\n");
    QTRY_COMPARE_WITH_TIMEOUT(c.form.statusText(), u"Socket receive bytes: 15"_qs, 5000);
    QCOMPARE(c.form.Memo1->toPlainText(), u"[Rx] <b>x</b> 3;1;\n"_qs);
}

void ConsoleWindowTest::readWithNothingPending()
{
    // A data event that finds nothing: an empty block, counted, logged and handed on, where
    // its empty type field fails.
    ConsoleFixture c;
    c.app.guard().run([&] { c.form.ClientSocket1Read(); });
    QCOMPARE(c.form.statusText(), u"Socket receive bytes: 0"_qs);
    QCOMPARE(c.form.Memo1->toPlainText(), u"[Rx] "_qs);
    QTRY_COMPARE(c.presenter.texts(), QStringList{u"'' is not a valid integer value."_qs});
}

void ConsoleWindowTest::dotsCountWhileTheConnectIsPending()
{
    PendingListener listener;
    if (!listener.full())
        QSKIP("the loopback listener's backlog could not be filled on this kernel");
    ConsoleFixture c;
    int ticks = 0;
    QTimer other;
    QObject::connect(&other, &QTimer::timeout, [&] { ++ticks; });
    other.start(100);
    c.form.MaskEdit1->setText(u"127.0.0.1"_qs);
    c.form.MaskEdit2->setText(QString::number(listener.port()));
    QTest::mouseClick(c.form.Button1, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(c.form.statusText(), u"Socket connecting.."_qs, 5000);
    QVERIFY(ticks >= 10); // the window kept turning meanwhile
    QVERIFY(inDisconnectedState(c.form));
    QVERIFY(c.form.Button1->isEnabled());
    QVERIFY(c.presenter.boxes.isEmpty());

    // A port out of range leaves the pending attempt alone.
    c.form.MaskEdit2->setText(u"70000"_qs);
    QTest::mouseClick(c.form.Button1, Qt::LeftButton);
    QCOMPARE(c.presenter.texts(), QStringList{u"Não foi possível abrir o socket."_qs});
    QCOMPARE(c.form.ClientSocket1->state(), ClientSocket::State::Connecting);
    QVERIFY(c.form.Timer1->isActive());
    c.presenter.boxes.clear();

    // A second "Abrir" drops the pending attempt and starts afresh.
    BoardPeer board;
    c.statuses.clear();
    QVERIFY(c.connectTo(board.port()));
    QCOMPARE(c.statusTexts(), (QStringList{u"Socket lookup..."_qs, u"Socket connecting"_qs,
                                           u"Socket connected..."_qs, u"Socket write..."_qs}));
    QVERIFY(!c.form.Timer1->isActive());
    QTest::qWait(1100);
    QCOMPARE(c.form.statusText(), u"Socket write..."_qs); // no dots once connected
    QVERIFY(c.presenter.boxes.isEmpty());
}

void ConsoleWindowTest::enterInTheCommandLine()
{
    ConsoleFixture c;
    c.form.Edit1->setFocus();
    QTest::keyClicks(c.form.Edit1, u"3;1;"_qs);
    QTest::keyClick(c.form.Edit1, Qt::Key_Return);
    // Not connected and the button disabled: logged, nothing sent, nothing reported.
    QCOMPARE(c.form.Memo1->toPlainText(), u"[Tx] 3;1;"_qs);
    QCOMPARE(c.form.Edit1->text(), u"3;1;"_qs);
    QTest::keyClick(c.form.MaskEdit1, Qt::Key_Return);
    QTest::keyClick(c.form.MaskEdit2, Qt::Key_Enter);
    QCOMPARE(c.form.Memo1->toPlainText(), u"[Tx] 3;1;"_qs);
    QTest::qWait(20);
    QVERIFY(c.presenter.boxes.isEmpty());
}

void ConsoleWindowTest::clearingTheLog()
{
    ConsoleFixture c;
    c.form.Memo1->addLine(u"[Rx] one"_qs);
    c.form.Memo1->addLine(u"[Rx] two"_qs);
    c.form.Memo1->selectAll();
    QTest::mouseDClick(c.form.Memo1->viewport(), Qt::LeftButton, {}, QPoint(10, 5));
    QCOMPARE(c.form.Memo1->toPlainText(), QString());

    c.form.Memo1->addLine(u"[Tx] three"_qs);
    QTest::keyClicks(c.form.Memo1, u"typed"_qs);
    QTest::mouseClick(c.form.Button26, Qt::LeftButton);
    QCOMPARE(c.form.Memo1->toPlainText(), QString());
}

QTEST_MAIN(ConsoleWindowTest)
#include "tst_console_window.moc"
