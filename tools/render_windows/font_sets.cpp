/*
 * Builds a fontconfig file in which a broad reject list of font suffixes hides the installed fonts
 * and a short accept list brings the chosen set back. acceptedFiles() picks the patterns, globs()
 * wraps them as XML, and writeConfig() puts both lists in place.
 */
#include "tools/render_windows/font_sets.h"

#include <QFile>
#include <QStringList>

namespace FontSets {

namespace {

QStringList acceptedFiles(const QString &name)
{
    // Globs over font file paths: fontconfig checks file names before it reads any font.
    QStringList files = {u"*/DejaVuSans.ttf"_qs,     u"*/DejaVuSans-Bold.ttf"_qs,
                         u"*/DejaVuSansMono.ttf"_qs, u"*/DejaVuSansMono-Bold.ttf"_qs,
                         u"*/DejaVuSerif.ttf"_qs,    u"*/DejaVuSerif-Bold.ttf"_qs};
    // A name other than "liberation" yields the DejaVu faces alone, so unknown names have to be
    // caught with isKnown() beforehand.
    if (name == u"liberation")
        files << u"*/Liberation*"_qs;
    return files;
}

// Patterns go in unescaped and so must not contain XML characters such as & or <.
QString globs(const QStringList &patterns)
{
    QString text;
    for (const QString &pattern : patterns)
        text += u"<glob>"_qs + pattern + u"</glob>"_qs;
    return text;
}

} // namespace

bool isKnown(const QString &name)
{
    return name == u"liberation" || name == u"dejavu";
}

bool writeConfig(const QString &name, const QString &path)
{
    // In fontconfig acceptfont wins over rejectfont: DejaVuSans.ttf matches *.ttf as well, but
    // stays visible.
    const QString config =
        u"<?xml version=\"1.0\"?>\n"
        "<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
        "<fontconfig>\n"
        "  <include ignore_missing=\"yes\">/etc/fonts/fonts.conf</include>\n"
        "  <selectfont>\n"
        "    <acceptfont>%1</acceptfont>\n"
        "    <rejectfont>%2</rejectfont>\n"
        "  </selectfont>\n"
        "</fontconfig>\n"_qs.arg(globs(acceptedFiles(name)),
                                 globs({u"*.ttf"_qs, u"*.otf"_qs, u"*.ttc"_qs, u"*.pfb"_qs,
                                        u"*.pcf"_qs, u"*.pcf.gz"_qs, u"*.otb"_qs}));
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(config.toUtf8()) == config.toUtf8().size();
}

} // namespace FontSets
