/*
 * Sets up a bare, fixed-size top-level window that keeps references to its guard and presenter, so
 * both must outlive it.
 */
#include "Unit3.h"

#include "form_fonts.h"
#include "window_placement.h"

// CustomizeWindowHint turns off the default title bar hints, so maximize, not listed, stays
// absent.
TForm3::TForm3(EventGuard &guard, MessagePresenter &presenter)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      guard_(guard), presenter_(presenter)
{
    setObjectName(QStringLiteral("Form3"));
    setWindowTitle(QStringLiteral("Configurações da Ethernet via USB/Serial"));
    setFont(FormFonts::tahoma());
    setFixedSize(344, 570);
    centreOnScreen(this);
}
