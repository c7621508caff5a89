// The windows' fonts are resolved once and drawn exactly as Qt draws the family they ask for, and
// a label sized from those metrics is as wide as its own size hint. CTest runs this once with
// Liberation (the metric-compatible substitutes) and once with DejaVu's core faces alone
// (VBT_FONT_SET), as the captions test does.
#include "tools/render_windows/font_sets.h"
#include "widgets/form_controls.h"
#include "widgets/form_fonts.h"

#include <QApplication>
#include <QFontInfo>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Checks that the fonts handed out by FormFonts match what Qt draws for the same family name, that
// their metrics are kept per font, and that labels take their width from them. main sets up the
// font set named in the environment, if there is one, before the toolkit starts, then Qt Test runs
// the slots, each _data slot filling the rows for the slot of the same name. The rows carry short
// names, which face() turns into the maker, family and style hint under test. One list of captions
// feeds both the metrics comparison and the label widths.
struct Face
{
    // Held as a function, so that building a Face makes no font; the test calls it when it wants
    // one.
    std::function<QFont()> made;
    QString asked;
    QFont::StyleHint hint;
};

// Any name other than "sans" and "tahoma" gives Courier New, so a mistyped row would test that
// face instead of failing.
Face face(const QString &name)
{
    if (name == u"sans")
        return {FormFonts::sansSerif, u"MS Sans Serif"_s, QFont::SansSerif};
    if (name == u"tahoma")
        return {FormFonts::tahoma, u"Tahoma"_s, QFont::SansSerif};
    return {FormFonts::courierNew, u"Courier New"_s, QFont::Monospace};
}

// The font as the windows asked for it before the families were resolved: by name, with the
// substitutes left to Qt.
QFont asQtWouldResolve(const Face &f)
{
    QFont font(f.asked);
    font.setPixelSize(11);
    // The hint steers Qt's choice of substitute when the family asked for is not installed, so it
    // has to match the face's kind.
    font.setStyleHint(f.hint);
    return font;
}

const QStringList Captions = {u"Endereço IP:"_s,
                              u"Porta TCP:"_s,
                              u"Linha de comando:"_s,
                              u"USB/Serial Port:"_s,
                              u"Máscara de sub-rede:"_s,
                              u"Add CR+LF"_s,
                              u"a\tb"_s,
                              u"W"_s};

} // namespace

class FormFontsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void familiesAsked();
    void drawnAsTheRequestIs_data();
    void drawnAsTheRequestIs();
    void madeOnce();
    void familyAtScale_data();
    void familyAtScale();
    void labelWidthIsItsSizeHint_data();
    void labelWidthIsItsSizeHint();
};

// Qt Test runs this once before the other slots, so the substitutes are registered before a test
// resolves a font.
void FormFontsTest::initTestCase()
{
    FormFonts::registerSubstitutes();
}

void FormFontsTest::familiesAsked()
{
    // Compared with literals, so that changing one of the constants fails here; asQtWouldResolve
    // also relies on the 11 pixels.
    QCOMPARE(FormFonts::SansSerifFamily, u"MS Sans Serif"_s);
    QCOMPARE(FormFonts::TahomaFamily, u"Tahoma"_s);
    QCOMPARE(FormFonts::CourierNewFamily, u"Courier New"_s);
    QCOMPARE(FormFonts::PixelSize, 11);
    for (const QFont &font : {FormFonts::sansSerif(), FormFonts::tahoma(), FormFonts::courierNew()})
        QCOMPARE(font.pixelSize(), 11);
    QCOMPARE(FormFonts::sansSerif().styleHint(), QFont::SansSerif);
    QCOMPARE(FormFonts::courierNew().styleHint(), QFont::Monospace);
}

void FormFontsTest::drawnAsTheRequestIs_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("MS Sans Serif") << u"sans"_s;
    QTest::newRow("Tahoma") << u"tahoma"_s;
    QTest::newRow("Courier New") << u"courier"_s;
}

void FormFontsTest::drawnAsTheRequestIs()
{
    QFETCH(QString, name);
    const Face f = face(name);
    const QFont ours = f.made();
    const QFont theirs = asQtWouldResolve(f);
    // The same face, whichever this desktop has: the name itself or a substitute.
    qInfo("%s is drawn in %s", qPrintable(f.asked), qPrintable(QFontInfo(ours).family()));
    // QFontInfo reports the face the system matched, where QFont::family() would only repeat the
    // name requested.
    QCOMPARE(QFontInfo(ours).family(), QFontInfo(theirs).family());
    QCOMPARE(QFontInfo(ours).styleName(), QFontInfo(theirs).styleName());
    QCOMPARE(QFontInfo(ours).pixelSize(), QFontInfo(theirs).pixelSize());
    const QFontMetrics a(ours);
    const QFontMetrics b(theirs);
    QCOMPARE(a.height(), b.height());
    QCOMPARE(a.ascent(), b.ascent());
    // Two faces can agree in height and ascent and still differ in advances, so the widths are
    // compared caption by caption.
    for (const QString &caption : Captions)
        QCOMPARE(a.horizontalAdvance(caption), b.horizontalAdvance(caption));
    // The resolved family is itself what is drawn: no further substitute behind it.
    QCOMPARE(QFontInfo(ours).family(), FormFonts::resolvedFamily(f.asked));
}

void FormFontsTest::madeOnce()
{
    QCOMPARE(FormFonts::sansSerif(), FormFonts::sansSerif());
    // The addresses are compared: both calls must return a reference to the same kept object,
    // although each is given a separate font value.
    QCOMPARE(&FormFonts::metrics(FormFonts::tahoma()), &FormFonts::metrics(FormFonts::tahoma()));
    QVERIFY(&FormFonts::metrics(FormFonts::tahoma()) !=
            &FormFonts::metrics(FormFonts::courierNew()));
    // A copy, so stretching it leaves the shared font alone. Metrics must be told apart by more
    // than family and size: at stretch 90 this font needs an entry of its own, holding the
    // narrower widths.
    QFont narrower = FormFonts::sansSerif();
    narrower.setStretch(90);
    QVERIFY(&FormFonts::metrics(narrower) != &FormFonts::metrics(FormFonts::sansSerif()));
    QCOMPARE(FormFonts::metrics(narrower).horizontalAdvance(u"Endereço IP:"_s),
             QFontMetrics(narrower).horizontalAdvance(u"Endereço IP:"_s));
}

// The installed families are passed in as a list, so these rows do not depend on the machine's
// fonts.
void FormFontsTest::familyAtScale_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<bool>("bitmap");
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<QStringList>("installed");
    QTest::addColumn<QString>("drawn");
    const QStringList windows = {u"MS Sans Serif"_s, u"Microsoft Sans Serif"_s, u"Tahoma"_s};
    // Spelt in lower case on purpose: the 150 % row expects "Tahoma" back, so the lookup ignores
    // case and answers with its own spelling.
    const QStringList wine = {u"MS Sans Serif"_s, u"tahoma"_s};
    QTest::newRow("100 %: the bitmap face as laid out")
        << u"MS Sans Serif"_s << true << 1.0 << windows << u"MS Sans Serif"_s;
    QTest::newRow("125 %: Windows' scalable face of its metrics")
        << u"MS Sans Serif"_s << true << 1.25 << windows << u"Microsoft Sans Serif"_s;
    QTest::newRow("150 % without it: the dialog face")
        << u"MS Sans Serif"_s << true << 1.5 << wine << u"Tahoma"_s;
    QTest::newRow("200 % with no stand-in: the face itself")
        << u"MS Sans Serif"_s << true << 2.0 << QStringList{u"MS Sans Serif"_s}
        << u"MS Sans Serif"_s;
    QTest::newRow("a scalable face stays at any scale")
        << u"Liberation Sans"_s << false << 1.75 << windows << u"Liberation Sans"_s;
    QTest::newRow("a scalable face of the name stays")
        << u"MS Sans Serif"_s << false << 1.25 << windows << u"MS Sans Serif"_s;
    QTest::newRow("no stand-ins for another bitmap face")
        << u"Courier"_s << true << 1.25 << windows << u"Courier"_s;
}

void FormFontsTest::familyAtScale()
{
    QFETCH(QString, family);
    QFETCH(bool, bitmap);
    QFETCH(qreal, ratio);
    QFETCH(QStringList, installed);
    QFETCH(QString, drawn);
    QCOMPARE(FormFonts::familyAtScale(family, bitmap, ratio, installed), drawn);
}

void FormFontsTest::labelWidthIsItsSizeHint_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    // Two faces by eight captions make 16 rows, each named after its face and caption.
    for (const QString &name : {u"sans"_s, u"tahoma"_s}) {
        for (const QString &caption : Captions)
            QTest::addRow("%s %s", qPrintable(name), qPrintable(caption)) << name << caption;
    }
}

void FormFontsTest::labelWidthIsItsSizeHint()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QWidget window;
    // Set before the labels are made, since they inherit the window's font and are measured in it.
    window.setFont(face(name).made());
    // Stored narrower than any text: the label takes its text's width.
    QLabel *grown = FormControls::label(&window, "grown", caption, 8, 8, 1, 13);
    QCOMPARE(grown->width(), grown->sizeHint().width());
    // Stored wider: it keeps the width the layout gave it.
    QLabel *kept = FormControls::label(&window, "kept", caption, 8, 30, 400, 13);
    QCOMPARE(kept->width(), 400);
    QCOMPARE(kept->height(), 13);
}

int main(int argc, char *argv[])
{
    // The font set is chosen before the toolkit first asks fontconfig for anything.
    QTemporaryDir configs;
    const QString set = qEnvironmentVariable("VBT_FONT_SET");
    if (!set.isEmpty()) {
        const QString path = configs.filePath(set + u".conf"_s);
        // The name is checked first, so no configuration is written for an unknown set.
        if (!FontSets::isKnown(set) || !FontSets::writeConfig(set, path)) {
            std::fprintf(stderr, "cannot set up the font set %s\n", qPrintable(set));
            return 1;
        }
        // Fontconfig reads this variable when it initialises. The directory is declared before the
        // application and so is destroyed after it, keeping the file in place for the whole run.
        qputenv("FONTCONFIG_FILE", path.toLocal8Bit());
    }
    QApplication toolkit(argc, argv);
    FormFontsTest test;
    // The result is the number of failed tests, so any failure gives CTest a non-zero exit status.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_form_fonts.moc"
