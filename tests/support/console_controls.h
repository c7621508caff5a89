// The console window's controls as a user's tool reaches them: found by the names the board's
// documentation gives them, and worked with the mouse and the keyboard.
#pragma once

#include "log/traffic_log.h"
#include "tcp/client_socket.h"
#include "widgets/radio_group.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <algorithm>

namespace ConsoleControls {

template <typename Control = QWidget> Control *find(const QObject &window, const QString &name)
{
    auto *control = window.findChild<Control *>(name);
    if (!control)
        qFatal("the window has no %s named %s", Control::staticMetaObject.className(),
               qPrintable(name));
    return control;
}

inline QPushButton *button(const QObject &window, int number)
{
    return find<QPushButton>(window, QStringLiteral("Button%1").arg(number));
}

// MaskEdit1 (address), MaskEdit2 (port), Edit1 (command line).
inline QLineEdit *field(const QObject &window, const QString &name)
{
    return find<QLineEdit>(window, name);
}

inline RadioGroup *group(const QObject &window, int number)
{
    return find<RadioGroup>(window, QStringLiteral("RadioGroup%1").arg(number));
}

inline TrafficLog *log(const QObject &window)
{
    return find<TrafficLog>(window, QStringLiteral("Memo1"));
}

inline QString logText(const QObject &window)
{
    return log(window)->toPlainText();
}

inline QStatusBar *statusBar(const QObject &window)
{
    return find<QStatusBar>(window, QStringLiteral("StatusBar1"));
}

inline QTabWidget *pages(const QObject &window)
{
    return find<QTabWidget>(window, QStringLiteral("pgc1"));
}

inline QWidget *page(const QObject &window, const QString &name)
{
    return find<QWidget>(window, name);
}

inline QTimer *dotsTimer(const QObject &window)
{
    return find<QTimer>(window, QStringLiteral("Timer1"));
}

inline ClientSocket *link(const QObject &window)
{
    return find<ClientSocket>(window, QStringLiteral("ClientSocket1"));
}

inline QAction *action(const QObject &window, const QString &name)
{
    return find<QAction>(window, name);
}

// Replaces the field's text the way a user does: select all, then type, or paste what a keyboard
// sends no single key for (accents) and what nobody would type by hand (a long text).
inline void type(QLineEdit *field, const QString &text)
{
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_Delete);
    const bool typeable = text.size() <= 64 && std::all_of(text.begin(), text.end(), [](QChar c) {
                              return c.unicode() < 0x7F;
                          });
    if (typeable) {
        QTest::keyClicks(field, text);
        return;
    }
    QGuiApplication::clipboard()->setText(text);
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
}

// Brings up the page that holds the control by a click on its tab, as a user would.
inline void showPageOf(QWidget *control)
{
    for (QWidget *child = control; child && child->parentWidget(); child = child->parentWidget()) {
        for (QWidget *up = child->parentWidget(); up; up = up->parentWidget()) {
            auto *tabs = qobject_cast<QTabWidget *>(up);
            if (!tabs)
                continue;
            const int index = tabs->indexOf(child);
            if (index < 0)
                break;
            QTabBar *bar = tabs->tabBar();
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
            return;
        }
    }
}

inline void click(QWidget *control)
{
    showPageOf(control);
    QTest::mouseClick(control, Qt::LeftButton);
}

// Selects an item of a radio group with the mouse.
inline void clickItem(RadioGroup *group, int index)
{
    showPageOf(group);
    QTest::mouseClick(group->buttons().at(index), Qt::LeftButton, {}, QPoint(8, 11));
}

// Button2 to Button25: the controls that only work with a connection.
inline QList<QPushButton *> connectedOnly(const QObject &window)
{
    QList<QPushButton *> buttons;
    for (int n = 2; n <= 25; ++n)
        buttons << button(window, n);
    return buttons;
}

inline bool inConnectedState(const QObject &window)
{
    if (button(window, 1)->isEnabled())
        return false;
    for (QPushButton *b : connectedOnly(window)) {
        if (!b->isEnabled())
            return false;
    }
    return true;
}

inline bool inDisconnectedState(const QObject &window)
{
    if (!button(window, 1)->isEnabled())
        return false;
    for (QPushButton *b : connectedOnly(window)) {
        if (b->isEnabled())
            return false;
    }
    return true;
}

// Types the board's address and port and presses "Abrir".
inline void open(const QObject &window, const QString &host, const QString &port)
{
    type(field(window, QStringLiteral("MaskEdit1")), host);
    type(field(window, QStringLiteral("MaskEdit2")), port);
    QTest::mouseClick(button(window, 1), Qt::LeftButton);
}

} // namespace ConsoleControls
