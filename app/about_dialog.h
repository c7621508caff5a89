// The About dialog: what the program is for, its version and who makes it.
#pragma once

#include <QDialog>

class Bevel;
class QLabel;
class QPushButton;

class AboutDialog : public QDialog
{
    Q_OBJECT

public:
    AboutDialog();

    static inline const QString CopyrightLine = QStringLiteral("Copyright © 2026 Velmora");
    static inline const QString WebAddress = QStringLiteral("www.velmora.example");

    QLabel *Label1;
    QLabel *Label2;
    QLabel *Label7;
    QLabel *Label3;
    QLabel *Label4;
    QLabel *Label5;
    QLabel *Label6;
    Bevel *Bevel2;
    QPushButton *Button1;

    void Button1Click();

protected:
    void keyPressEvent(QKeyEvent *event) override;
};
