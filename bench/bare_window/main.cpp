// The toolkit's floor for start-up: a bare Qt 6 window with the same set of widgets as the
// console window (menu bar, two panels, labels, edits, buttons, five tabbed pages of radio
// groups, a plain text log and a status bar) and nothing behind them. It reports its start-up
// steps the way the program does (startup_timing.h), so the two can be compared step by step.
#include "app/startup_timing.h"

#include <QApplication>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>

namespace {

// Returns the widget under its own type, so that calls such as setChecked() or setEnabled() can be
// chained. The position is relative to the widget's parent.
template <typename Widget> Widget *placed(Widget *widget, int left, int top, int width, int height)
{
    widget->setGeometry(left, top, width, height);
    return widget;
}

// As wide as the client area, so panels only need a top and a height.
QFrame *panel(QWidget *parent, int top, int height)
{
    auto *frame = placed(new QFrame(parent), 0, top, 634, height);
    frame->setFrameStyle(QFrame::Panel | QFrame::Raised);
    return frame;
}

QFrame *line(QWidget *parent, int top)
{
    auto *frame = placed(new QFrame(parent), 8, top, 618, 9);
    frame->setFrameStyle(QFrame::HLine | QFrame::Sunken);
    return frame;
}

// One group of radio buttons with two buttons to its right. The group is 41 high, so rows at 3 and
// 50 leave a gap of 6 between them.
void addRow(QWidget *page, int top, int items)
{
    auto *group = placed(new QGroupBox(QStringLiteral(" Group "), page), 3, top, 490, 41);
    // Items stand 160 apart: three of them start at 8, 168 and 328, and the last ends at 478,
    // inside the group's 490. A fourth would not fit. The first item starts checked, and sharing a
    // parent makes them exclusive.
    for (int i = 0; i < items; ++i)
        placed(new QRadioButton(QStringLiteral("Item %1").arg(i), group), 8 + 160 * i, 16, 150, 17)
            ->setChecked(i == 0);
    placed(new QPushButton(QStringLiteral("Enviar"), page), 499, top + 10, 55, 25);
    placed(new QPushButton(QStringLiteral("Receber"), page), 554, top + 10, 55, 25);
}

} // namespace

int main(int argc, char *argv[])
{
    // Taken before QApplication is made, so that the next mark shows the toolkit's own cost.
    StartupTiming::mark("main");
    QApplication application(argc, argv);
    StartupTiming::mark("toolkit");
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Bare window"));
    QMenuBar *menu = window.menuBar();
    menu->addMenu(QStringLiteral("&Arquivo"))->addAction(QStringLiteral("&Sair"));
    menu->addAction(QStringLiteral("&Configuração Ethernet"));
    menu->addMenu(QStringLiteral("A&juda"))->addAction(QStringLiteral("S&obre..."));

    // Fixed coordinates instead of layouts: the bands of 62, 264, 87 and 19 stack to the client's
    // height of 432. A change to one height means moving all the bands below it.
    auto *client = new QWidget;
    client->setFixedSize(634, 432);
    window.setCentralWidget(client);

    QFrame *top = panel(client, 0, 62);
    placed(new QLabel(QStringLiteral("Endereço IP:"), top), 8, 12, 62, 13);
    placed(new QLabel(QStringLiteral("Porta TCP:"), top), 152, 12, 52, 13);
    placed(new QLineEdit(QStringLiteral("192.168.0.200"), top), 8, 27, 129, 21);
    placed(new QLineEdit(QStringLiteral("2051"), top), 152, 27, 73, 21);
    placed(new QPushButton(QStringLiteral("Abrir"), top), 556, 5, 70, 25);
    placed(new QPushButton(QStringLiteral("Fechar"), top), 556, 30, 70, 25)->setEnabled(false);

    QFrame *middle = panel(client, 62, 264);
    placed(new QLabel(QStringLiteral("Linha de comando:"), middle), 8, 8, 91, 13);
    placed(new QLineEdit(middle), 9, 27, 541, 21);
    placed(new QPushButton(QStringLiteral("Enviar"), middle), 556, 25, 70, 25);
    line(middle, 56);
    auto *pages = placed(new QTabWidget(middle), 8, 65, 620, 129);
    // The first page's upper row has three items and every other row two, which makes 21 radio
    // buttons over the five pages. The tab widget takes ownership of each page.
    for (int p = 0; p < 5; ++p) {
        auto *page = new QWidget;
        addRow(page, 3, p == 0 ? 3 : 2);
        addRow(page, 50, 2);
        pages->addTab(page, QStringLiteral("Page %1").arg(p));
    }
    line(middle, 200);
    placed(new QPushButton(QStringLiteral("Command one"), middle), 8, 208, 618, 25);
    placed(new QPushButton(QStringLiteral("Command two"), middle), 8, 233, 618, 25);

    placed(new QPlainTextEdit(client), 0, 326, 634, 87);
    // Created after the log, so it is stacked above it: its 382 to 407 lies within the log's 326
    // to 413.
    placed(new QPushButton(QStringLiteral("Limpar"), client), 536, 382, 70, 25);
    placed(new QStatusBar(client), 0, 413, 634, 19);
    QTimer timer;
    timer.setInterval(1000);

    StartupTiming::mark("window");
    // Must follow the creation of the widgets, because it puts its filter on the children that
    // exist now, and must precede show(), so that the first paint is not missed.
    StartupTiming::reportAfterFirstPaint(&window);
    window.show();
    StartupTiming::mark("show");
    // Closing the window ends the loop, as Qt quits by default with the last window. The timing
    // line is printed from inside this loop, after the first paint.
    return application.exec();
}
