/*
 * Supplies the palette for a scheme name by handing back the style's default or, for "dark", a
 * copy of it with chosen roles replaced.
 */
#include "tools/render_windows/palettes.h"

namespace Palettes {

namespace {

QPalette dark(const QPalette &styleDefault)
{
    QPalette palette = styleDefault;
    const QColor face(53, 53, 53);
    const QColor text(Qt::white);
    const QColor dimmed(127, 127, 127);
    palette.setColor(QPalette::Window, face);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, QColor(42, 42, 42));
    palette.setColor(QPalette::AlternateBase, QColor(66, 66, 66));
    palette.setColor(QPalette::ToolTipBase, face);
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::PlaceholderText, dimmed);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, face);
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::BrightText, Qt::red);
    palette.setColor(QPalette::Link, QColor(42, 130, 218));
    palette.setColor(QPalette::Highlight, QColor(42, 130, 218));
    palette.setColor(QPalette::HighlightedText, Qt::black);
    // setColor() without a group sets active, inactive and disabled alike, so the dimmed disabled
    // texts must come after the general ones; set earlier, they would turn white again.
    for (const QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, dimmed);
    return palette;
}

} // namespace

bool isKnown(const QString &name)
{
    return name == u"light" || name == u"dark";
}

// An unknown name gets the style's default without complaint, so callers check isKnown() first.
QPalette named(const QString &name, const QPalette &styleDefault)
{
    return name == u"dark" ? dark(styleDefault) : styleDefault;
}

} // namespace Palettes
