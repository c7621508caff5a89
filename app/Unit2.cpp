/*
 * A fixed-size dialog built wholly in its constructor; its one button, a child the dialog owns,
 * runs Button1Click, which closes it as accepted.
 */
#include "Unit2.h"

#include "form_fonts.h"
#include "window_placement.h"

#include <QPushButton>

TForm2::TForm2()
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Sobre"));
    setFont(FormFonts::tahoma());
    setFixedSize(344, 192);

    Button1 = new QPushButton(QStringLiteral("&Fechar"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(136, 159, 75, 25);
    connect(Button1, &QPushButton::clicked, this, &TForm2::Button1Click);
    centreOnScreen(this);
}

void TForm2::Button1Click()
{
    // Hides the dialog without deleting it.
    accept();
}
