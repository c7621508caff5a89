// The console opened on a loopback board the way a user does it: its address and port typed,
// "Abrir" pressed, and the connection taken by the board.
#pragma once

#include "tests/support/loop_wait.h"
#include "tests/support/raw_board.h"

#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QTest>
#include <QWidget>

// Whether the board took the connection and the console shows it open ("Fechar" enabled).
inline bool connectConsole(QWidget &console, RawBoard &board)
{
    console.findChild<QLineEdit *>(QStringLiteral("MaskEdit1"))
        ->setText(QStringLiteral("127.0.0.1"));
    console.findChild<QLineEdit *>(QStringLiteral("MaskEdit2"))
        ->setText(QString::number(board.port()));
    QTest::mouseClick(console.findChild<QPushButton *>(QStringLiteral("Button1")), Qt::LeftButton);
    auto *close = console.findChild<QPushButton *>(QStringLiteral("Button2"));
    return board.accept() && runUntil([&] { return close->isEnabled(); }, 5000);
}
