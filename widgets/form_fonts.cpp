#include "widgets/form_fonts.h"

#include <QStringList>

namespace {

QFont elevenPixel(const QString &family, QFont::StyleHint hint)
{
    QFont font(family);
    font.setPixelSize(11);
    font.setStyleHint(hint);
    return font;
}

} // namespace

namespace FormFonts {

void registerSubstitutes()
{
    // Liberation Sans and Mono keep the metrics of the Windows fonts, so captions fit the
    // controls they were sized for.
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                               {QStringLiteral("Microsoft Sans Serif"), QStringLiteral("Liberation Sans"),
                                QStringLiteral("Arial"), QStringLiteral("DejaVu Sans")});
    QFont::insertSubstitutions(QStringLiteral("Tahoma"),
                               {QStringLiteral("Liberation Sans"), QStringLiteral("Arial"),
                                QStringLiteral("DejaVu Sans")});
    QFont::insertSubstitutions(QStringLiteral("Courier New"),
                               {QStringLiteral("Liberation Mono"), QStringLiteral("DejaVu Sans Mono")});
}

QFont sansSerif()
{
    return elevenPixel(QStringLiteral("MS Sans Serif"), QFont::SansSerif);
}

QFont tahoma()
{
    return elevenPixel(QStringLiteral("Tahoma"), QFont::SansSerif);
}

QFont courierNew()
{
    return elevenPixel(QStringLiteral("Courier New"), QFont::Monospace);
}

} // namespace FormFonts
