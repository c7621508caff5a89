// Every caption of every window fits its control and runs into no other, with the fonts the
// program finds where it runs: CTest runs this once with Liberation (the metric-compatible
// substitutes) and once with DejaVu's core faces alone, the fonts of a desktop without them,
// each at scale 1 and 1.5 (VBT_FONT_SET, QT_SCALE_FACTOR).
#include "app/about_dialog.h"
#include "app/application.h"
#include "console/console_window.h"
#include "settings/settings_window.h"
#include "tests/support/recording_presenter.h"
#include "tools/render_windows/font_sets.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QFontInfo>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

QString shownText(QString text)
{
    text.replace(u"&&"_s, u"\x01"_s);
    text.remove(u'&');
    text.replace(u'\x01', u'&');
    return text;
}

// The room the control gives its caption, as its style lays it out.
int captionRoom(QWidget *control, const QString &text)
{
    QStyleOptionButton option;
    option.initFrom(control);
    option.text = text;
    QStyle *style = control->style();
    if (qobject_cast<QCheckBox *>(control))
        return style->subElementRect(QStyle::SE_CheckBoxContents, &option, control).width();
    if (qobject_cast<QRadioButton *>(control))
        return style->subElementRect(QStyle::SE_RadioButtonContents, &option, control).width();
    if (qobject_cast<QPushButton *>(control)) {
        // The label is drawn inside the bevel, one frame width in from each side.
        const int frame = style->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, control);
        return style->subElementRect(QStyle::SE_PushButtonContents, &option, control).width() -
               2 * frame;
    }
    return control->contentsRect().width();
}

QString captionOf(QWidget *control)
{
    if (auto *button = qobject_cast<QAbstractButton *>(control))
        return shownText(button->text());
    if (auto *label = qobject_cast<QLabel *>(control); label && !label->wordWrap())
        return label->buddy() ? shownText(label->text()) : label->text();
    return QString();
}

// The controls whose caption is wider than the room they give it.
QStringList cutCaptions(const QWidget &window)
{
    QStringList cut;
    for (QWidget *control : window.findChildren<QWidget *>()) {
        const QString text = captionOf(control);
        if (text.isEmpty() || control->objectName().startsWith(u"qt_"))
            continue;
        const int needed = control->fontMetrics().horizontalAdvance(text);
        const int room = captionRoom(control, text);
        if (needed > room)
            cut << u"%1 \"%2\" needs %3 of %4"_s.arg(control->objectName(), text)
                       .arg(needed)
                       .arg(room);
    }
    return cut;
}

// Where the control draws its caption (and a check box its box), in its parent's coordinates.
QRect inkOf(QWidget *control)
{
    const QString text = captionOf(control);
    QStyle *style = control->style();
    QRect ink;
    if (auto *label = qobject_cast<QLabel *>(control); label && label->wordWrap()) {
        ink = control->fontMetrics().boundingRect(
            label->contentsRect(), int(label->alignment()) | Qt::TextWordWrap, label->text());
    } else if (label) {
        ink = style->itemTextRect(control->fontMetrics(), label->contentsRect(), label->alignment(),
                                  true, text);
    } else {
        QStyleOptionButton option;
        option.initFrom(control);
        option.text = text;
        const QRect contents = style->subElementRect(QStyle::SE_CheckBoxContents, &option, control);
        ink = style->itemTextRect(control->fontMetrics(), contents,
                                  Qt::AlignLeft | Qt::AlignVCenter, true, text) |
              style->subElementRect(QStyle::SE_CheckBoxIndicator, &option, control);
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
                found << control->objectName() + u" runs into "_s + other->objectName();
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
    void captions_data();
    void captions();

private:
    RecordingPresenter presenter_;
    std::unique_ptr<Application> app_;
};

void CaptionsFitTest::initTestCase()
{
    initialiseApplication(*qApp);
    app_ = std::make_unique<Application>(&presenter_);
    app_->createWindows();
    const QString set = qEnvironmentVariable("VBT_FONT_SET");
    // The fonts really in use, so a run cannot pass on fonts it was not meant to have.
    const QString family = QFontInfo(app_->settingsWindow()->font()).family();
    qInfo("font set %s, scale %s: the settings window draws in %s", qPrintable(set),
          qPrintable(qEnvironmentVariable("QT_SCALE_FACTOR", u"1"_s)), qPrintable(family));
    if (set == u"dejavu")
        QVERIFY(family.startsWith(u"DejaVu"_s));
    if (set == u"liberation")
        QCOMPARE(family, u"Liberation Sans"_s);
}

void CaptionsFitTest::captions_data()
{
    QTest::addColumn<QString>("window");
    QTest::newRow("console") << u"console"_s;
    QTest::newRow("settings") << u"settings"_s;
    QTest::newRow("about") << u"about"_s;
}

void CaptionsFitTest::captions()
{
    QFETCH(QString, window);
    QWidget *form = window == u"console"    ? static_cast<QWidget *>(app_->consoleWindow())
                    : window == u"settings" ? static_cast<QWidget *>(app_->settingsWindow())
                                            : static_cast<QWidget *>(app_->aboutDialog());
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form));
    // Each page once in front, so its radio items are laid out as the user would see them.
    if (auto *pages = form->findChild<QTabWidget *>(u"pgc1"_s)) {
        for (int page = 0; page < pages->count(); ++page) {
            pages->setCurrentIndex(page);
            QCoreApplication::processEvents();
        }
    }
    const QStringList cut = cutCaptions(*form);
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u"; "_s)));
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
