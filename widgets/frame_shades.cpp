#include "widgets/frame_shades.h"

#include <cmath>

namespace {

// How far, in HSL lightness (0 to 255), an edge may stand from the face and still read as the
// face's own shadow or light rather than as a line of another colour.
constexpr int MinShadowStep = 16;
constexpr int MaxShadowStep = 128;
constexpr int MinLightStep = 8;
constexpr int MaxLightStep = 96;
// A face this light has no room for a lighter line; white or the face itself serves.
constexpr int NearWhite = 240;

bool fitsAsShadow(const QColor &shadow, int face)
{
    const int step = face - shadow.lightness();
    return step >= MinShadowStep && step <= MaxShadowStep;
}

bool fitsAsLight(const QColor &light, int face)
{
    const int step = light.lightness() - face;
    if (face >= NearWhite)
        return step >= 0 && step <= MaxLightStep;
    return step >= MinLightStep && step <= MaxLightStep;
}

} // namespace

QColor mixColours(const QColor &from, const QColor &to, qreal amount)
{
    // In whole steps of 8-bit colour, as the pixels it ends up in.
    const auto mix = [amount](int a, int b) { return int(std::lround(a + (b - a) * amount)); };
    const QColor a = from.toRgb();
    const QColor b = to.toRgb();
    return QColor(mix(a.red(), b.red()), mix(a.green(), b.green()), mix(a.blue(), b.blue()));
}

FrameShades frameShades(const QPalette &palette, QPalette::ColorGroup group)
{
    const QColor face = palette.color(group, QPalette::Window);
    const int faceLightness = face.lightness();
    FrameShades shades{palette.color(group, QPalette::Dark), palette.color(group, QPalette::Light)};
    if (!fitsAsShadow(shades.shadow, faceLightness))
        shades.shadow = mixColours(face, Qt::black, 0.45);
    if (!fitsAsLight(shades.light, faceLightness))
        shades.light = mixColours(face, Qt::white, 0.25);
    return shades;
}
