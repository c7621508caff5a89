// Every caption of every window fits its control and runs into no other, with the fonts the
// program finds where it runs: CTest runs this once with Liberation (the metric-compatible
// substitutes) and once with DejaVu's core faces alone, the fonts of a desktop without them,
// each at scale 1 and 1.5 (VBT_FONT_SET, QT_SCALE_FACTOR). The letters are measured with Qt's
// metrics of the control's font, across: offscreen, those are the letters Qt lays out.
#include "app/application.h"
#include "settings/settings_window.h"
#include "tests/support/caption_fixture.h"
#include "tools/render_windows/font_sets.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontInfo>
#include <QLabel>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

using namespace Qt::StringLiterals;
using CaptionFixture::Caption;

namespace {

// How far the caption's advance runs across its line, set in its room's rows: the metrics say
// where a line's advance ends, not where its letters ink up and down.
CaptionFixture::Reach advanceOf(const QWidget &control, const Caption &caption)
{
    const QSize line(control.fontMetrics().horizontalAdvance(caption.text), caption.room.height());
    const QRect row(caption.drawnIn.left(), caption.room.top(), caption.drawnIn.width(),
                    caption.room.height());
    const QRect letters =
        caption.origin
            ? QRect(QPoint(caption.origin->x(), row.top()), line)
            : QStyle::alignedRect(control.layoutDirection(),
                                  caption.alignment & Qt::AlignHorizontal_Mask, line, row);
    return {letters, caption.room};
}

// Where the control draws its caption (and a check box its box), in its parent's coordinates.
QRect inkOf(QWidget *control)
{
    QStyle *style = control->style();
    QRect ink;
    if (auto *label = qobject_cast<QLabel *>(control); label && label->wordWrap()) {
        ink = control->fontMetrics().boundingRect(
            label->contentsRect(), int(label->alignment()) | Qt::TextWordWrap, label->text());
    } else {
        const QList<Caption> captions = CaptionFixture::captionsOf(control);
        if (!captions.isEmpty()) {
            const Caption &caption = captions.constFirst();
            ink = style->itemTextRect(control->fontMetrics(), caption.drawnIn, caption.alignment,
                                      true, caption.text);
        }
        if (qobject_cast<QCheckBox *>(control)) {
            QStyleOptionButton option;
            option.initFrom(control);
            ink |= style->subElementRect(QStyle::SE_CheckBoxIndicator, &option, control);
        }
    }
    return ink.translated(control->pos());
}

// Labels and check boxes size themselves to their captions: no caption may run into another
// control beside it.
QStringList overlaps(const QWidget &window)
{
    QStringList found;
    for (QWidget *control : window.findChildren<QWidget *>()) {
        const bool sizesItself =
            qobject_cast<QLabel *>(control) || qobject_cast<QCheckBox *>(control);
        if (!sizesItself)
            continue;
        const QRect ink = inkOf(control);
        for (QObject *object : control->parentWidget()->children()) {
            auto *other = qobject_cast<QWidget *>(object);
            if (!other || other == control || other->isWindow() || other->isHidden())
                continue;
            // Captions side by side only meet where their letters do; a label's box is empty.
            const bool caption = qobject_cast<QLabel *>(other) || qobject_cast<QCheckBox *>(other);
            if (ink.intersects(caption ? inkOf(other) : other->geometry()))
                found << u"%1: %2 runs into %3"_s.arg(window.objectName(), control->objectName(),
                                                      other->objectName());
        }
    }
    return found;
}

} // namespace

class CaptionsFitTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void captions_data() { CaptionFixture::ProgramWindows::addRows(); }
    void captions();

private:
    std::unique_ptr<CaptionFixture::ProgramWindows> windows_;
};

void CaptionsFitTest::initTestCase()
{
    windows_ = std::make_unique<CaptionFixture::ProgramWindows>();
    const QString set = qEnvironmentVariable("VBT_FONT_SET");
    // The fonts really in use, so a run cannot pass on fonts it was not meant to have.
    const QString family = QFontInfo(windows_->application().settingsWindow()->font()).family();
    qInfo("font set %s, scale %s: the settings window draws in %s", qPrintable(set),
          qPrintable(qEnvironmentVariable("QT_SCALE_FACTOR", u"1"_s)), qPrintable(family));
    if (set == u"dejavu")
        QVERIFY(family.startsWith(u"DejaVu"_s));
    if (set == u"liberation")
        QCOMPARE(family, u"Liberation Sans"_s);
}

void CaptionsFitTest::captions()
{
    QFETCH(QString, window);
    QWidget *form = windows_->show(window);
    QVERIFY2(form, "the window does not come up");
    const QStringList cut = CaptionFixture::ProgramWindows::onEachPage(
        *form, [form](int) { return CaptionFixture::cutCaptions(*form, advanceOf, u"pixels"_s); });
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u"; "_s)));
    // Every page has been in front, so each control stands where the user would see it.
    const QStringList over = overlaps(*form);
    QVERIFY2(over.isEmpty(), qPrintable(over.join(u"; "_s)));
    form->hide();
}

int main(int argc, char *argv[])
{
    // The font set is chosen before the toolkit first asks fontconfig for anything.
    QTemporaryDir configs;
    const QString set = qEnvironmentVariable("VBT_FONT_SET");
    if (!set.isEmpty()) {
        const QString path = configs.filePath(set + u".conf"_s);
        if (!FontSets::isKnown(set) || !FontSets::writeConfig(set, path)) {
            std::fprintf(stderr, "cannot set up the font set %s\n", qPrintable(set));
            return 1;
        }
        qputenv("FONTCONFIG_FILE", path.toLocal8Bit());
    }
    QApplication toolkit(argc, argv);
    CaptionsFitTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_captions_fit.moc"
