#include "widgets/form_fonts.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QHash>
#include <QList>
#include <QScreen>
#include <QStringList>

#include <memory>
#include <optional>

namespace {

QFont elevenPixelIn(const QString &drawnFamily, QFont::StyleHint hint)
{
    QFont font(drawnFamily);
    font.setPixelSize(FormFonts::PixelSize);
    font.setStyleHint(hint);
    return font;
}

QFont elevenPixel(const QString &family, QFont::StyleHint hint)
{
    return elevenPixelIn(FormFonts::resolvedFamily(family), hint);
}

// The family names this desktop has, without the foundry Qt adds to a name two foundries share.
QStringList installedFamilies()
{
    QStringList names;
    for (const QString &listed : QFontDatabase::families()) {
        const qsizetype bracket = listed.indexOf(QStringLiteral(" ["));
        names << (bracket < 0 ? listed : listed.left(bracket));
    }
    return names;
}

// Windows' "MS Sans Serif" is a bitmap face whose strikes were drawn for 96 dpi: its 11-pixel
// characters exist only at 100 %. At any other scale Windows hands out the next strike up (at
// 125 % the 10-point one, a quarter larger again in every direction), and captions sized for the
// 11-pixel letters run out of their controls. There a scalable face of the same metrics is drawn
// at the scale instead; at 100 % the bitmap face stays, exactly as the windows were laid out.
QFont sansSerifAtScale()
{
    const QString resolved = FormFonts::resolvedFamily(FormFonts::SansSerifFamily);
    const QScreen *screen = QGuiApplication::primaryScreen();
    const qreal ratio = screen ? screen->devicePixelRatio() : 1.0;
    if (qFuzzyCompare(ratio, 1.0))
        return elevenPixelIn(resolved, QFont::SansSerif);
    const bool bitmap = !QFontDatabase::isSmoothlyScalable(resolved);
    return elevenPixelIn(FormFonts::familyAtScale(resolved, bitmap, ratio, installedFamilies()),
                         QFont::SansSerif);
}

struct Fonts
{
    QFont sansSerif = sansSerifAtScale();
    QFont tahoma = elevenPixel(FormFonts::TahomaFamily, QFont::SansSerif);
    QFont courierNew = elevenPixel(FormFonts::CourierNewFamily, QFont::Monospace);
    // Few fonts: the three, and the narrower ones captions are condensed to.
    QList<std::pair<QFont, std::shared_ptr<QFontMetrics>>> metrics;
};

std::optional<Fonts> &cache()
{
    static std::optional<Fonts> fonts;
    return fonts;
}

const Fonts &fonts()
{
    if (!cache())
        cache().emplace();
    return *cache();
}

} // namespace

namespace FormFonts {

void registerSubstitutes()
{
    // Liberation Sans and Mono keep the metrics of the Windows fonts, so captions fit the
    // controls they were sized for.
    QFont::insertSubstitutions(
        SansSerifFamily, {QStringLiteral("Microsoft Sans Serif"), QStringLiteral("Liberation Sans"),
                          QStringLiteral("Arial"), QStringLiteral("DejaVu Sans")});
    QFont::insertSubstitutions(TahomaFamily,
                               {QStringLiteral("Liberation Sans"), QStringLiteral("Arial"),
                                QStringLiteral("DejaVu Sans")});
    QFont::insertSubstitutions(
        CourierNewFamily, {QStringLiteral("Liberation Mono"), QStringLiteral("DejaVu Sans Mono")});
    cache().reset();
}

QString resolvedFamily(const QString &family)
{
#ifdef Q_OS_WIN
    // Windows has the families, raster MS Sans Serif among them, and resolves them itself
    // without the cost this saves elsewhere: the request stays exactly as it was drawn.
    return family;
#else
    // The same order Qt takes a family's substitutes in; only the fontconfig query Qt makes
    // for a missing family before it looks at them is left out.
    // By its folded name (Qt keeps substitutes folded), as the database spells it.
    QHash<QString, QString> installed;
    for (const QString &listed : QFontDatabase::families()) {
        const qsizetype bracket = listed.indexOf(QStringLiteral(" ["));
        const QString name = bracket < 0 ? listed : listed.left(bracket);
        installed.insert(name.toCaseFolded(), name);
    }
    const QStringList candidates = QStringList{family} + QFont::substitutes(family);
    for (const QString &candidate : candidates) {
        const auto found = installed.constFind(candidate.toCaseFolded());
        if (found != installed.constEnd())
            return *found;
    }
    return family;
#endif
}

QStringList scalableStandIns(const QString &family)
{
    if (family.compare(SansSerifFamily, Qt::CaseInsensitive) != 0)
        return {};
    return {QStringLiteral("Microsoft Sans Serif"), TahomaFamily};
}

QString familyAtScale(const QString &family, bool bitmapFace, qreal devicePixelRatio,
                      const QStringList &installed)
{
    if (!bitmapFace || qFuzzyCompare(devicePixelRatio, 1.0))
        return family;
    for (const QString &standIn : scalableStandIns(family)) {
        if (installed.contains(standIn, Qt::CaseInsensitive))
            return standIn;
    }
    return family;
}

QFont sansSerif()
{
    return fonts().sansSerif;
}

QFont tahoma()
{
    return fonts().tahoma;
}

QFont courierNew()
{
    return fonts().courierNew;
}

const QFontMetrics &metrics(const QFont &font)
{
    if (!cache())
        cache().emplace();
    auto &known = cache()->metrics;
    for (const auto &[made, measured] : std::as_const(known)) {
        if (made == font)
            return *measured;
    }
    known.append({font, std::make_shared<QFontMetrics>(font)});
    return *known.back().second;
}

} // namespace FormFonts
