#include "app/about_dialog.h"

#include "core/app_identity.h"
#include "widgets/app_icon.h"
#include "widgets/bevel.h"
#include "widgets/form_controls.h"
#include "widgets/form_fonts.h"
#include "widgets/window_placement.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

using namespace FormControls;

namespace {

// Every label draws its text centred in its own, fixed width.
QLabel *centredLabel(QWidget *parent, const char *name, const QString &text, int left, int top,
                     int width, int height)
{
    auto *label = place(new QLabel(text, parent), name, left, top, width, height);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setTextFormat(Qt::PlainText);
    keepLettersInside(label);
    return label;
}

} // namespace

AboutDialog::AboutDialog()
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Sobre"));
    setWindowIcon(applicationIcon());
    setFont(FormFonts::tahoma());
    setFixedSize(344, 192);
    setModal(true);

    createLabels();
    place(new Bevel(Bevel::Edge::Bottom, this), "Bevel2", 9, 143, 327, 10);
    closeButton_ = button(this, "Button1", QStringLiteral("&Fechar"), 136, 159, 75, 25, true);
    // The only control that takes the focus, and the one Enter presses.
    closeButton_->setDefault(true);
    connect(closeButton_, &QPushButton::clicked, this, &QDialog::accept);
    centreOnScreen(this);
}

void AboutDialog::createLabels()
{
    // What the program is for, in one sentence over three labels.
    centredLabel(this, "Label1",
                 QStringLiteral("Arquivo programa destinado a configuração e testes"), 8, 16, 325,
                 16)
        ->setWordWrap(true);
    centredLabel(this, "Label2", QStringLiteral("da Placa Eletrônica 4 Saídas à Relés"), 11, 30,
                 325, 13);
    centredLabel(this, "Label7", QStringLiteral("disposta com Interface Ethernet TCP/IP"), 11, 44,
                 325, 13);
    // Its version, the copyright, the maker and the maker's web address.
    centredLabel(this, "Label3", QStringLiteral("Versão %1").arg(AppIdentity::version()), 8, 72,
                 325, 13);
    centredLabel(this, "Label4", CopyrightLine, 8, 91, 325, 13);
    centredLabel(this, "Label5", QStringLiteral("Viraved Ovezadorovur u Revuzovo"), 11, 105, 325,
                 13);
    centredLabel(this, "Label6", WebAddress, 11, 119, 325, 13);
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
        closeButton_->animateClick();
        return;
    }
    QDialog::keyPressEvent(event);
}
