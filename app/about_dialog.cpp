#include "about_dialog.h"

#include "app_icon.h"
#include "bevel.h"
#include "form_controls.h"
#include "form_fonts.h"
#include "window_placement.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

using namespace FormControls;

namespace {

// Every label draws its text centred in its own, fixed width.
QLabel *centredLabel(QWidget *parent, const char *name, const QString &text, int left, int top, int width,
                     int height)
{
    auto *label = place(new QLabel(text, parent), name, left, top, width, height);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

AboutDialog::AboutDialog()
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                           Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Sobre"));
    setWindowIcon(applicationIcon());
    setFont(FormFonts::tahoma());
    setFixedSize(344, 192);
    setModal(true);

    Label1 = centredLabel(this, "Label1", QStringLiteral("Arquivo programa destinado a configuração e testes"), 8,
                          16, 325, 16);
    Label1->setWordWrap(true);
    Label2 = centredLabel(this, "Label2", QStringLiteral("da Placa Eletrônica 4 Saídas à Relés"), 11, 30, 325, 13);
    Label7 = centredLabel(this, "Label7", QStringLiteral("disposta com Interface Ethernet TCP/IP"), 11, 44, 325, 13);
    Label3 = centredLabel(this, "Label3", QStringLiteral("Versão %1").arg(QStringLiteral(VBT_VERSION)), 8, 72, 325,
                          13);
    Label4 = centredLabel(this, "Label4", CopyrightLine, 8, 91, 325, 13);
    Label5 = centredLabel(this, "Label5", QStringLiteral("Viraved Ovezadorovur u Revuzovo"), 11, 105, 325, 13);
    Label6 = centredLabel(this, "Label6", WebAddress, 11, 119, 325, 13);
    Bevel2 = place(new Bevel(Bevel::Edge::Bottom, this), "Bevel2", 9, 143, 327, 10);
    Button1 = button(this, "Button1", QStringLiteral("&Fechar"), 136, 159, 75, 25, true);
    // The only control that takes the focus, and the one Enter presses.
    Button1->setDefault(true);
    connect(Button1, &QPushButton::clicked, this, &AboutDialog::Button1Click);
    centreOnScreen(this);
}

void AboutDialog::Button1Click()
{
    accept();
}

void AboutDialog::keyPressEvent(QKeyEvent *event)
{
    // No button cancels this dialog, so Esc leaves it open.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    // The button's mnemonic works with or without Alt, as it does in a dialog on Windows.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (event->key() == Qt::Key_F && (mods == Qt::NoModifier || mods == Qt::AltModifier)) {
        Button1->animateClick();
        return;
    }
    QDialog::keyPressEvent(event);
}
