// The console window as the technician sees it: its layout, its start state, and every step of
// the connection to a board on 127.0.0.1 in the status bar, the controls and the boxes.
#include "protocol/board_protocol.h"
#include "tests/support/console_fixture.h"
#include "tests/support/loopback_peer.h"

#include <QLabel>
#include <QMenu>
#include <QMenuBar>

#include <iterator>

#include "tests/support/system_codes.h"
#include "widgets/form_fonts.h"

using namespace ConsoleControls;

namespace {

// openFailures compares with this constant, while dotsCountWhileTheConnectIsPending spells the
// same sentence out, so a change of wording has to be made in both places.
const QString OpenFailed = u"Não foi possível abrir o socket."_qs;

} // namespace

// Each slot builds its own ConsoleFixture, so no window, log or recorded box carries over from one
// test to the next. controls and openFailures run once for each row that the slot of the same name
// ending in _data supplies.
class ConsoleWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void window();
    void controls_data();
    void controls();
    void pages();
    void builtFromTheParameterTable();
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
    // Its size is a pinned value (tst_pinned_values); the user cannot change it.
    QCOMPARE(c.form.minimumSize(), c.form.maximumSize());
    QVERIFY(!(c.form.windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(c.form.windowFlags() & Qt::WindowMinimizeButtonHint);
    QCOMPARE(c.form.font(), FormFonts::sansSerif()); // "MS Sans Serif", as this desktop draws it
    QCOMPARE(c.form.font().pixelSize(), 11);
    TrafficLog *log = c.log();
    QCOMPARE(log->font(), FormFonts::courierNew()); // "Courier New"
    QCOMPARE(log->font().pixelSize(), 11);
    QVERIFY(!log->isReadOnly());
    QCOMPARE(log->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(log->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    // Wrapping at the widget's width goes with the horizontal bar being off: a long line would
    // otherwise run out of reach.
    QCOMPARE(log->lineWrapMode(), QPlainTextEdit::WidgetWidth);

    // The menu bar: File with Exit, the settings entry with no drop-down, Help with About.
    const QList<QAction *> bar = find<QMenuBar>(c.form, u"MainMenu1"_qs)->actions();
    QCOMPARE(bar.size(), 3);
    QCOMPARE(bar[0]->text(), u"&Arquivo"_qs);
    // Pointers are compared, not captions: the menu hanging in the bar must be the very object
    // that carries the name.
    QCOMPARE(bar[0]->menu(), find<QMenu>(c.form, u"Arquivo1"_qs));
    QCOMPARE(bar[0]->menu()->actions().size(), 1);
    QCOMPARE(bar[0]->menu()->actions()[0], action(c.form, u"sair1"_qs));
    QCOMPARE(bar[0]->menu()->actions()[0]->text(), u"&Sair"_qs);
    QCOMPARE(bar[1], action(c.form, u"Configurao1"_qs));
    QCOMPARE(bar[1]->text(), u"&Configuração Ethernet"_qs);
    // An action without a menu fires when it is clicked, so this entry acts directly instead of
    // dropping a list.
    QVERIFY(!bar[1]->menu());
    QCOMPARE(bar[2]->text(), u"A&juda"_qs);
    QCOMPARE(bar[2]->menu(), find<QMenu>(c.form, u"Ajuda1"_qs));
    QCOMPARE(bar[2]->menu()->actions()[0], action(c.form, u"Sobre1"_qs));
    QCOMPARE(bar[2]->menu()->actions()[0]->text(), u"S&obre..."_qs);
    // dotsCountWhileTheConnectIsPending rests on this interval: its 1100 ms wait is meant to
    // outlast one tick, so a longer interval needs a longer wait there.
    QCOMPARE(c.dotsTimer()->interval(), 1000);
    QVERIFY(!c.dotsTimer()->isActive());
}

void ConsoleWindowTest::controls_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("parent");
    // Relative to the parent named in the row, as QWidget::geometry() gives it, not to the window.
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("enabled");
    // Names are plain ASCII and double as the row's label in the test report; the text comes as a
    // QString because captions hold accented letters.
    const auto row = [](const char *name, const char *parent, QRect geometry, const QString &text,
                        bool enabled) {
        QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(parent) << geometry
                            << text << enabled;
    };
    // The four bands under "client" stack without gaps: 0 + 62 = 62 for pnl2, 62 + 264 = 326 for
    // Memo1, 326 + 87 = 413 for StatusBar1. A change to one height moves the top of those below
    // it.
    row("pnl1", "client", {0, 0, 634, 62}, QString(), true);
    row("lblPortaSerial", "pnl1", {8, 12, 62, 13}, u"Endereço IP:"_qs, true);
    row("lblTaxaDados", "pnl1", {152, 12, 52, 13}, u"Porta TCP:"_qs, true);
    row("MaskEdit1", "pnl1", {8, 27, 129, 21}, u"192.168.0.200"_qs, true);
    row("MaskEdit2", "pnl1", {152, 27, 73, 21}, u"2051"_qs, true);
    row("Button1", "pnl1", {556, 5, 70, 25}, u"Abrir"_qs, true);
    // The controls expected disabled here, Button2, Button3, Button24 and Button25, are the ones
    // of this table that need an open connection.
    row("Button2", "pnl1", {556, 30, 70, 25}, u"Fechar"_qs, false);
    row("pnl2", "client", {0, 62, 634, 264}, QString(), true);
    row("lbl4", "pnl2", {8, 8, 91, 13}, u"Linha de comando:"_qs, true);
    row("Edit1", "pnl2", {9, 27, 541, 21}, QString(), true);
    row("Button3", "pnl2", {556, 25, 70, 25}, u"Enviar"_qs, false);
    // The 9 pixels of this line end at 56 + 9 = 65, exactly where the pages in pgc1 begin.
    row("bvl1", "pnl2", {8, 56, 618, 9}, QString(), true);
    row("pgc1", "pnl2", {8, 65, 620, 129}, QString(), true);
    row("bvl2", "pnl2", {8, 200, 618, 9}, QString(), true);
    row("Button24", "pnl2", {8, 208, 618, 25}, u"Retorna parâmetros ao padrão de fábrica"_qs,
        false);
    row("Button25", "pnl2", {8, 233, 618, 25}, u"Reinicializa a placa"_qs, false);
    row("Memo1", "client", {0, 326, 634, 87}, QString(), true);
    // The button is a sibling of Memo1, not its child, yet lies within its area: y 382 to 407
    // inside 326 to 413. It has to stay above the log in the stacking order to be seen and
    // clicked.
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
    // Looked up through the whole window, whatever the nesting; the parent is checked on its own
    // below, so a control moved to another panel fails there and not here.
    auto *control = c.form.findChild<QWidget *>(name);
    QVERIFY(control);
    QCOMPARE(control->parentWidget()->objectName(), parent);
    QCOMPARE(control->isEnabled(), enabled);
    // Labels are handled first and return early, because the exact geometry comparison further
    // down would fail on a desktop whose font makes the text wider than the table says.
    if (auto *label = qobject_cast<QLabel *>(control)) {
        // Labels size themselves to their text: the position and height are fixed.
        QCOMPARE(label->pos(), geometry.topLeft());
        QCOMPARE(label->height(), geometry.height());
        QVERIFY(label->width() >= geometry.width());
        // A label narrower than its size hint would cut its text off, even if it met the table's
        // minimum width.
        QVERIFY(label->width() >= label->sizeHint().width());
        QCOMPARE(label->text(), text);
        return;
    }
    QCOMPARE(control->geometry(), geometry);
    // Only buttons and edits have their text compared. The panels, bevels, pages, log and status
    // bar carry an empty text in the table that nothing looks at.
    if (auto *button = qobject_cast<QPushButton *>(control))
        QCOMPARE(button->text(), text);
    else if (auto *edit = qobject_cast<QLineEdit *>(control))
        QCOMPARE(edit->text(), text);
}

void ConsoleWindowTest::pages()
{
    ConsoleFixture c;
    // Each page's two rows as the board's documentation lists them.
    const struct
    {
        // The receive button has no column: it is the number after the write button, so Button4
        // sends and Button5 receives for group 1.
        const char16_t *page, *tab;
        int upperGroup, upperWrite, lowerGroup, lowerWrite;
    } documented[] = {
        {u"ts5", u"Parâmetros", 1, 4, 2, 6}, {u"ts1", u"Saída 1", 3, 8, 4, 10},
        {u"ts2", u"Saída 2", 5, 12, 6, 14},  {u"ts3", u"Saída 3", 7, 16, 8, 18},
        {u"ts4", u"Saída 4", 9, 20, 10, 22},
    };
    // The documented pages come first; how many there are in all is the parameter table's
    // (builtFromTheParameterTable), so a parameter added on a page of its own needs no change here.
    QTabWidget *tabs = ConsoleControls::pages(c.form);
    // Stops the test if pages are missing, before tabs->widget(p) could return null in the loop.
    QVERIFY(tabs->count() >= int(std::size(documented)));
    for (int p = 0; p < int(std::size(documented)); ++p) {
        QCOMPARE(tabs->tabText(p), QString::fromUtf16(documented[p].tab));
        QWidget *page = tabs->widget(p);
        QCOMPARE(page->objectName(), QString::fromUtf16(documented[p].page));
        const int groups[2] = {documented[p].upperGroup, documented[p].lowerGroup};
        const int writes[2] = {documented[p].upperWrite, documented[p].lowerWrite};
        for (int row = 0; row < 2; ++row) {
            // The search starts at the page, not the window, so finding the group also proves that
            // it sits on this page.
            auto *group = page->findChild<RadioGroup *>(u"RadioGroup%1"_qs.arg(groups[row]));
            QVERIFY(group);
            // The lower row is 47 pixels down for the groups (3 to 50) but 48 for the buttons (13
            // to 61), so neither offset can be worked out from the other.
            QCOMPARE(group->geometry(), QRect(3, row == 0 ? 3 : 50, 490, 41));
            QCOMPARE(group->itemIndex(), 0);
            QVERIFY(group->isEnabled());
            auto *send = page->findChild<QPushButton *>(u"Button%1"_qs.arg(writes[row]));
            auto *receive = page->findChild<QPushButton *>(u"Button%1"_qs.arg(writes[row] + 1));
            QVERIFY(send && receive);
            QCOMPARE(send->text(), u"Enviar"_qs);
            QCOMPARE(receive->text(), u"Receber"_qs);
            // The two buttons touch: 499 + 55 = 554, the left edge of "Receber".
            QCOMPARE(send->geometry(), QRect(499, row == 0 ? 13 : 61, 55, 25));
            QCOMPARE(receive->geometry(), QRect(554, row == 0 ? 13 : 61, 55, 25));
        }
    }
    // Captions, items and columns of each group by its place.
    QCOMPARE(c.group(1)->title(), u" Estado dos Relés na Energização - Endereço lógico #52 "_qs);
    QCOMPARE(c.group(1)->items(),
             (QStringList{u"Todos Desligados"_qs, u"Todos Ligados"_qs, u"Memorizados"_qs}));
    QCOMPARE(c.group(1)->columns(), 3);
    QCOMPARE(c.group(2)->title(),
             u" Reconhecimento de comando (Acknowledge) - Endereço lógico #53 "_qs);
    QCOMPARE(c.group(2)->items(), (QStringList{u"Desabilitado"_qs, u"Habilitado"_qs}));
    // The pages after "Parâmetros" are the outputs', relay n on page n.
    for (int n = 1; n < int(std::size(documented)); ++n) {
        // The page index doubles as the relay number, so the order of the documented rows matters.
        // For n = 3 the groups are 7 and 8, with the addresses #3 and #23 in their captions.
        RadioGroup *relay = c.group(documented[n].upperGroup);
        RadioGroup *led = c.group(documented[n].lowerGroup);
        QCOMPARE(relay->title(), u" Estado do relé - Endereço lógico #%1 "_qs.arg(n));
        QCOMPARE(relay->items(), (QStringList{u"Desligado"_qs, u"Ligado"_qs}));
        QCOMPARE(led->title(),
                 u" Lógica de sinalização do estado do relé - Endereço lógico #%1 "_qs.arg(20 + n));
        QCOMPARE(led->items(), (QStringList{u"Negativa (LED aceso = Relé desligado)"_qs,
                                            u"Positiva (LED aceso = Relé ligado)"_qs}));
        QCOMPARE(led->columns(), 2);
    }
}

void ConsoleWindowTest::builtFromTheParameterTable()
{
    // Every row of the board's parameter table has its group on its page at its row, with an
    // "Enviar" and a "Receber" to the right; a row added to the table is checked here as it is.
    ConsoleFixture c;
    // The expected values come from the table itself, unlike pages(), which holds them as
    // literals: this test follows a change in the table, that one catches an unintended change to
    // a documented row.
    QTabWidget *tabs = ConsoleControls::pages(c.form);
    QCOMPARE(tabs->count(), int(BoardProtocol::pages().size()));
    for (int p = 0; p < tabs->count(); ++p)
        QCOMPARE(tabs->tabText(p), BoardProtocol::pages()[std::size_t(p)].caption);
    const QList<RadioGroup *> groups = c.form.findChildren<RadioGroup *>();
    QCOMPARE(groups.size(), qsizetype(BoardProtocol::parameters().size()));
    for (const BoardProtocol::Parameter &parameter : BoardProtocol::parameters()) {
        const auto titled = [&](const RadioGroup *g) { return g->title() == parameter.caption; };
        // Exactly one match means that captions must be unique in the table, and it lets the next
        // line dereference find_if's result without a check for the end.
        QCOMPARE(std::count_if(groups.begin(), groups.end(), titled), 1);
        RadioGroup *group = *std::find_if(groups.begin(), groups.end(), titled);
        QWidget *page = group->parentWidget();
        QCOMPARE(tabs->indexOf(page), parameter.page);
        QCOMPARE(group->geometry(), QRect(3, parameter.row == 0 ? 3 : 50, 490, 41));
        QCOMPARE(group->items(), parameter.items);
        QCOMPARE(group->columns(), parameter.columns);
        QCOMPARE(group->itemIndex(), 0);
        // Buttons are picked by their y alone and recorded with caption and x, so a third button
        // on the same row makes the list differ as well as a missing or misplaced one.
        QStringList besideIt;
        for (const QPushButton *b : page->findChildren<QPushButton *>()) {
            if (b->y() == (parameter.row == 0 ? 13 : 61))
                besideIt << u"%1 at %2"_qs.arg(b->text()).arg(b->x());
        }
        // findChildren gives no left-to-right order; sorting the texts puts "Enviar" before
        // "Receber" whichever was created first.
        besideIt.sort();
        QCOMPARE(besideIt, (QStringList{u"Enviar at 499"_qs, u"Receber at 554"_qs}));
    }
}

void ConsoleWindowTest::startState()
{
    ConsoleFixture c;
    QCOMPARE(ConsoleControls::pages(c.form)->currentWidget(), page(c.form, u"ts5"_qs));
    // The same helper is the yardstick after failures and closings in the tests below, so the
    // start state and the state after a lost connection are held to be one and the same.
    QVERIFY(inDisconnectedState(c.form));
    QCOMPARE(c.logText(), QString());
    QCOMPARE(c.form.statusText(), QString());
    QCOMPARE(c.field(u"Edit1"_qs)->text(), QString());
    for (int n = 1; n <= int(BoardProtocol::parameters().size()); ++n)
        QCOMPARE(c.group(n)->itemIndex(), 0);
    // The radio groups, the edits and the pages answer in the disconnected state too.
    clickItem(c.group(3), 1);
    // Group 3 lies on ts1 while the window starts on ts5, so reaching the item has brought its
    // page up.
    QCOMPARE(ConsoleControls::pages(c.form)->currentWidget(), page(c.form, u"ts1"_qs));
    QCOMPARE(c.group(3)->itemIndex(), 1);
    // The key is typed without clearing the field first, so it lands after the default "2051". The
    // result also shows that the field takes a fifth digit.
    QTest::keyClicks(c.field(u"MaskEdit2"_qs), u"0"_qs);
    QCOMPARE(c.field(u"MaskEdit2"_qs)->text(), u"20510"_qs);
}

void ConsoleWindowTest::successfulConnection()
{
    BoardPeer board;
    ConsoleFixture c;
    // Which state the controls are in as each status text appears.
    QList<bool> connectedAt;
    // "Abrir" being disabled stands for the connected state. Sampling it inside the signal catches
    // the controls at the moment of each text, which a check after connectTo() could not do.
    QObject::connect(statusBar(c.form), &QStatusBar::messageChanged, &c.form,
                     [&] { connectedAt << !c.button(1)->isEnabled(); });
    QVERIFY(c.connectTo(board.port()));
    // The entries match connectedAt one for one: the first three texts appear with "Abrir" still
    // enabled, the fourth, "Socket write...", with it disabled.
    QCOMPARE(c.statusTexts(), (QStringList{u"Socket lookup..."_qs, u"Socket connecting"_qs,
                                           u"Socket connected..."_qs, u"Socket write..."_qs}));
    // The state changes right after "Socket connected..." is shown, and not before.
    QCOMPARE(connectedAt, (QList<bool>{false, false, false, true}));
    QVERIFY(inConnectedState(c.form));
    QVERIFY(!c.dotsTimer()->isActive());
    QVERIFY(board.waitForClient());
    // Turns the event loop a little longer, so that a box shown late would be caught by the check
    // that follows.
    QTest::qWait(20);
    QVERIFY(c.presenter.boxes.isEmpty());
}

void ConsoleWindowTest::refusedConnection()
{
    ConsoleFixture c;
    open(c.form, u"127.0.0.1"_qs, QString::number(refusingPort()));
    QTRY_COMPARE_WITH_TIMEOUT(c.presenter.boxes.size(), 1, 5000);
    // A connection that never came about ends at "Socket error..."; no "Socket disconnected..."
    // follows, as it does in boardResets and lookupFailure.
    QCOMPARE(c.statusTexts(),
             (QStringList{u"Socket lookup..."_qs, u"Socket connecting"_qs, u"Socket error..."_qs}));
    // The code is taken from SystemCodes rather than written out, since the number for a refused
    // connection differs between operating systems.
    QCOMPARE(c.presenter.boxes.first(),
             (ShownBox{u"VelmoraBoardTool"_qs,
                       u"Asynchronous socket error %1."_qs.arg(SystemCodes::ConnectionRefused)}));
    QVERIFY(!c.dotsTimer()->isActive());
    QVERIFY(inDisconnectedState(c.form));
}

void ConsoleWindowTest::lookupFailure()
{
    ConsoleFixture c;
    // Two dots in a row leave an empty label, which no valid host name has, so the lookup fails
    // without depending on which names the network knows. The port keeps its valid default,
    // leaving the host as the only cause.
    type(c.field(u"MaskEdit1"_qs), u"a..b"_qs);
    QTest::mouseClick(c.button(1), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(c.presenter.boxes.size(), 1, 5000);
    // No "Socket connecting" in between: the attempt ends before there is an address to connect
    // to.
    QCOMPARE(c.statusTexts(), (QStringList{u"Socket lookup..."_qs, u"Socket error..."_qs,
                                           u"Socket disconnected..."_qs}));
    // The text ends in a quote, so no "." is added.
    QCOMPARE(c.presenter.boxes.first().text,
             u"Windows socket error: %1 (%2), on API 'ASync Lookup'"_qs
                 .arg(SystemCodes::hostNotFoundText())
                 .arg(SystemCodes::HostNotFound));
    QVERIFY(inDisconnectedState(c.form));
}

void ConsoleWindowTest::openFailures_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QStringList>("statuses");
    // A bad port is turned down before the lookup starts, so the status bar stays untouched. An
    // empty host with a good port gets as far as the lookup, hence the three texts in the last
    // row.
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
    open(c.form, host, port);
    QCOMPARE(c.field(u"MaskEdit1"_qs)->text(), host);
    QCOMPARE(c.field(u"MaskEdit2"_qs)->text(), port);
    // Compared straight after open(), with no waiting: the box comes during the click itself. Its
    // caption also differs from the "VelmoraBoardTool" of the asynchronous errors.
    QCOMPARE(c.presenter.boxes, (QList<ShownBox>{{u"Revedar U/D Evar-Uzizid"_qs, OpenFailed}}));
    QCOMPARE(c.statusTexts(), statuses);
    QVERIFY(inDisconnectedState(c.form));
    // A failed open must leave no half-started attempt behind, or the next "Abrir" would not begin
    // from a clean link.
    QCOMPARE(c.link()->state(), ClientSocket::State::Idle);
    QTest::qWait(20);
    QCOMPARE(c.presenter.boxes.size(), 1); // nothing follows in the failure report
}

void ConsoleWindowTest::boardCloses()
{
    BoardPeer board;
    ConsoleFixture c;
    QVERIFY(c.connectTo(board.port()));
    QVERIFY(board.waitForClient());
    // An orderly close by the board is no error: the status ends at "Socket disconnected..." and
    // no box appears. boardResets is the counterpart, where the same loss of the link is reported.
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
    // Drops the texts of the connecting phase, so that the list compared below holds only what the
    // reset brings about.
    c.statuses.clear();
    board.resetConnection();
    QTRY_COMPARE_WITH_TIMEOUT(c.presenter.boxes.size(), 1, 5000);
    QCOMPARE(c.statusTexts(), (QStringList{u"Socket error..."_qs, u"Socket disconnected..."_qs}));
    QCOMPARE(c.presenter.boxes.first(),
             (ShownBox{u"VelmoraBoardTool"_qs,
                       u"Asynchronous socket error %1."_qs.arg(SystemCodes::ConnectionReset)}));
    QVERIFY(inDisconnectedState(c.form));
}

void ConsoleWindowTest::closeByFechar()
{
    BoardPeer board;
    ConsoleFixture c;
    QVERIFY(c.connectTo(board.port()));
    QVERIFY(board.waitForClient());
    QTest::mouseClick(c.button(2), Qt::LeftButton);
    // Checked without waiting: "Fechar" has to update the status and the controls within the
    // click, not on a later event.
    QCOMPARE(c.form.statusText(), u"Socket disconnected..."_qs);
    QVERIFY(inDisconnectedState(c.form));
    QVERIFY(board.clientSawClose());
    QTest::qWait(20);
    QVERIFY(c.presenter.boxes.isEmpty());

    // From the idle state a new "Abrir" starts afresh.
    BoardPeer second;
    // The same window connects again, now to another peer, which shows that nothing of the closed
    // connection stands in the way.
    QVERIFY(c.connectTo(second.port()));
    QVERIFY(second.waitForClient());
}

void ConsoleWindowTest::receivedBlock()
{
    BoardPeer board;
    ConsoleFixture c;
    QVERIFY(c.connectTo(board.port()));
    QVERIFY(board.waitForClient());
    // The block is 8 bytes of markup, a blank, 4 bytes of "3;1;" and CR LF: 8 + 1 + 4 + 2 = 15,
    // the count in the status bar. In the log CR LF becomes a single line end, and the tags must
    // show as typed characters, not as bold text.
    board.send("<b>x</b> 3;1;\r\n");
    QTRY_COMPARE_WITH_TIMEOUT(c.form.statusText(), u"Socket receive bytes: 15"_qs, 5000);
    QCOMPARE(c.logText(), u"[Rx] <b>x</b> 3;1;\n"_qs);
}

void ConsoleWindowTest::readWithNothingPending()
{
    // A data event that finds nothing: an empty block, counted, logged and handed on, where
    // its empty type field fails. No far end can make the link raise one (it raises the event
    // only for bytes it can read), so the test raises the link's data event itself.
    BoardPeer board;
    ConsoleFixture c;
    QVERIFY(c.connectTo(board.port()));
    QVERIFY(board.waitForClient());
    // The call goes through the application's guard. The failed conversion then turns up as a box
    // below, while the status and the log are already in place when run() returns.
    c.app.guard().run([&] { c.link()->onData(QByteArray()); });
    QCOMPARE(c.form.statusText(), u"Socket receive bytes: 0"_qs);
    QCOMPARE(c.logText(), u"[Rx] "_qs);
    // The box is waited for, since the report may come only after the handler has finished; the
    // connection must outlive it.
    QTRY_COMPARE(c.presenter.texts(), QStringList{u"'' is not a valid integer value."_qs});
    QVERIFY(c.isConnected());
}

void ConsoleWindowTest::dotsCountWhileTheConnectIsPending()
{
    // With its backlog full, the listener neither accepts nor refuses a further connection, which
    // holds the attempt in the connecting state for as long as the test needs.
    PendingListener listener;
    if (!listener.full())
        QSKIP("the loopback listener's backlog could not be filled on this kernel");
    ConsoleFixture c;
    int ticks = 0;
    QTimer other;
    QObject::connect(&other, &QTimer::timeout, [&] { ++ticks; });
    // An independent timer measures whether the event loop keeps running. At one dot a second, two
    // dots take about 2 s, or some 20 ticks of 100 ms; asking for 10 leaves room for a slow
    // machine.
    other.start(100);
    open(c.form, u"127.0.0.1"_qs, QString::number(listener.port()));
    QTRY_COMPARE_WITH_TIMEOUT(c.form.statusText(), u"Socket connecting.."_qs, 5000);
    QVERIFY(ticks >= 10); // the window kept turning meanwhile
    // A pending attempt still counts as disconnected for the controls. That keeps "Abrir" enabled,
    // which the two further clicks in this test depend on.
    QVERIFY(inDisconnectedState(c.form));
    QVERIFY(c.button(1)->isEnabled());
    QVERIFY(c.presenter.boxes.isEmpty());

    // A port out of range leaves the pending attempt alone.
    type(c.field(u"MaskEdit2"_qs), u"70000"_qs);
    QTest::mouseClick(c.button(1), Qt::LeftButton);
    QCOMPARE(c.presenter.texts(), QStringList{u"Não foi possível abrir o socket."_qs});
    // The port is checked before the old attempt is given up, so a typing mistake costs the user
    // nothing: the link is still connecting and the dots go on.
    QCOMPARE(c.link()->state(), ClientSocket::State::Connecting);
    QVERIFY(c.dotsTimer()->isActive());
    // Removes the box just provoked, so that the last check of this test speaks only for the
    // second attempt.
    c.presenter.boxes.clear();

    // A second "Abrir" drops the pending attempt and starts afresh.
    BoardPeer board;
    c.statuses.clear();
    QVERIFY(c.connectTo(board.port()));
    QCOMPARE(c.statusTexts(), (QStringList{u"Socket lookup..."_qs, u"Socket connecting"_qs,
                                           u"Socket connected..."_qs, u"Socket write..."_qs}));
    QVERIFY(!c.dotsTimer()->isActive());
    // Just over one 1000 ms interval: a dots timer left running would have overwritten the status
    // text by then.
    QTest::qWait(1100);
    QCOMPARE(c.form.statusText(), u"Socket write..."_qs); // no dots once connected
    QVERIFY(c.presenter.boxes.isEmpty());
}

void ConsoleWindowTest::enterInTheCommandLine()
{
    ConsoleFixture c;
    QLineEdit *commandLine = c.field(u"Edit1"_qs);
    commandLine->setFocus();
    QTest::keyClicks(commandLine, u"3;1;"_qs);
    QTest::keyClick(commandLine, Qt::Key_Return);
    // Not connected and the button disabled: logged, nothing sent, nothing reported.
    QCOMPARE(c.logText(), u"[Tx] 3;1;"_qs);
    QCOMPARE(commandLine->text(), u"3;1;"_qs);
    // Return and the keypad's Enter in the address fields must not trigger the command line. The
    // log still holding a single "[Tx]" line proves it.
    QTest::keyClick(c.field(u"MaskEdit1"_qs), Qt::Key_Return);
    QTest::keyClick(c.field(u"MaskEdit2"_qs), Qt::Key_Enter);
    QCOMPARE(c.logText(), u"[Tx] 3;1;"_qs);
    QTest::qWait(20);
    QVERIFY(c.presenter.boxes.isEmpty());
}

void ConsoleWindowTest::clearingTheLog()
{
    ConsoleFixture c;
    TrafficLog *log = c.log();
    // The log is editable, so typing stands in for traffic and the test needs no board.
    QTest::keyClicks(log, u"[Rx] one"_qs);
    QTest::keyClick(log, Qt::Key_Return);
    QTest::keyClicks(log, u"[Rx] two"_qs);
    QCOMPARE(c.logText(), u"[Rx] one\n[Rx] two"_qs);
    QTest::keyClick(log, Qt::Key_A, Qt::ControlModifier); // a selection made
    QVERIFY(log->textCursor().hasSelection());
    // Sent to the viewport because a scroll area takes its mouse events there. In a plain text
    // edit a double click selects a word; here it has to empty the log, even with a selection
    // present.
    QTest::mouseDClick(log->viewport(), Qt::LeftButton, {}, QPoint(10, 5));
    QCOMPARE(c.logText(), QString());

    // Typing again shows that the cleared log still takes input, and gives "Limpar" something to
    // remove. That button works without a connection.
    QTest::keyClicks(log, u"typed"_qs);
    QCOMPARE(c.logText(), u"typed"_qs);
    QTest::mouseClick(c.button(26), Qt::LeftButton);
    QCOMPARE(c.logText(), QString());
}

QTEST_MAIN(ConsoleWindowTest)
#include "tst_console_window.moc"
