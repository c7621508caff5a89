/*
 * Renders each combination of scale, palette and font set by starting the given program again, one
 * child at a time. renderVariants() writes the font configurations and runs the children; in each
 * child, renderVariant() builds the windows and saves three pictures. A failed child is remembered
 * while the remaining variants still run, so the result is true only if all succeed.
 */
#include "tools/render_windows/variants.h"

#include "app/about_dialog.h"
#include "app/application.h"
#include "console/console_window.h"
#include "settings/settings_window.h"
#include "tools/render_windows/capture.h"
#include "tools/render_windows/font_sets.h"
#include "tools/render_windows/palettes.h"

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

QString Variant::fileName(const QString &window) const
{
    return u"%1-%2x-%3-%4.png"_qs.arg(window, scale, palette, fonts);
}

QList<Variant> allVariants()
{
    QList<Variant> variants;
    // Two font sets, two palettes and three scales give 12 variants; the scale changes fastest, so
    // the first three differ only in scale.
    for (const QString &fonts : {u"liberation"_qs, u"dejavu"_qs}) {
        for (const QString &palette : {u"light"_qs, u"dark"_qs}) {
            for (const QString &scale : {u"1"_qs, u"1.5"_qs, u"2"_qs})
                variants.append({scale, palette, fonts});
        }
    }
    return variants;
}

namespace {

bool runVariant(const QString &program, const Variant &variant, const QString &fontConfig,
                const QDir &folder)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"QT_QPA_PLATFORM"_qs, u"offscreen"_qs);
    environment.insert(u"QT_SCALE_FACTOR"_qs, variant.scale);
    environment.insert(u"FONTCONFIG_FILE"_qs, fontConfig);
    QProcess child;
    child.setProcessEnvironment(environment);
    // The paths and errors the child prints appear in this process's own output.
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(program, {u"--variant"_qs, variant.scale, variant.palette, variant.fonts,
                          folder.absolutePath()});
    // This is also false when the child could not start. After a kill, the second wait lets the
    // child end before its QProcess is destroyed.
    if (!child.waitForFinished(60000)) {
        child.kill();
        child.waitForFinished();
        std::fprintf(stderr, "the %s variant did not finish\n",
                     qPrintable(variant.fileName(u"*"_qs)));
        return false;
    }
    // exitCode() means something only after a normal exit, so a crash is ruled out first.
    return child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
}

} // namespace

bool renderVariants(const QString &program, const QDir &folder)
{
    // The folder is deleted when this function returns, so the children reading its files must
    // have ended by then; runVariant() waits for each.
    QTemporaryDir configs;
    if (!configs.isValid())
        return false;
    bool ok = true;
    for (const QString &fonts : {u"liberation"_qs, u"dejavu"_qs}) {
        if (!FontSets::writeConfig(fonts, configs.filePath(fonts + u".conf"_qs)))
            return false;
    }
    for (const Variant &variant : allVariants()) {
        const QString config = configs.filePath(variant.fonts + u".conf"_qs);
        ok = runVariant(program, variant, config, folder) && ok;
    }
    return ok;
}

bool renderVariant(QApplication &toolkit, const Variant &variant, const QDir &folder)
{
    initialiseApplication(toolkit);
    // The palette is set before createWindows() so that the windows are built with it.
    QApplication::setPalette(Palettes::named(variant.palette, QApplication::palette()));
    Application application;
    application.createWindows();
    bool ok = saveWindow(application.consoleWindow(), folder, variant.fileName(u"console"_qs));
    ok = saveWindow(application.settingsWindow(), folder, variant.fileName(u"settings"_qs)) && ok;
    ok = saveWindow(application.aboutDialog(), folder, variant.fileName(u"about"_qs)) && ok;
    return ok;
}
