// The About dialog: what the program is for, its version and who makes it.
#pragma once

#include <QDialog>

class QPushButton;

class TForm2 : public QDialog
{
    Q_OBJECT

public:
    TForm2();

    QPushButton *Button1;

    void Button1Click();
};
