#include "widgets/message_presenter.h"

#include "widgets/report_modality.h"
#include "widgets/window_placement.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>

void ReportNote::setText(const QString &text)
{
    if (text == text_)
        return;
    text_ = text;
    emit changed(text_);
}

namespace {

// The window the program was started in, while it is shown.
const QWidget *mainWindow()
{
    for (const QWidget *window : QApplication::topLevelWidgets()) {
        if (qobject_cast<const QMainWindow *>(window) && window->isVisible())
            return window;
    }
    return nullptr;
}

// A box that stands in the middle of the window it speaks for, on the screen's work area: where
// the toolkit would put a box without a parent window depends on the platform (on Windows, over
// the program's hidden taskbar window, far off every screen).
class PlacedBox : public QMessageBox
{
public:
    PlacedBox(const QString &caption, const QString &text, QWidget *parent, const QWidget *over)
        : QMessageBox(QMessageBox::Critical, caption, text, QMessageBox::Ok, parent),
          over_(over && over->isVisible() && !over->isMinimized() ? over : mainWindow())
    {
        setTextFormat(Qt::PlainText);
    }

protected:
    void showEvent(QShowEvent *event) override
    {
        // The box has its size once its own show has laid it out, and is not on the screen yet.
        QMessageBox::showEvent(event);
        if (over_)
            centreOver(this, over_);
    }

private:
    QPointer<const QWidget> over_;
};

} // namespace

void ModalMessagePresenter::showError(const QString &caption, const QString &text)
{
    // Parented to the active window so the box sits over the window the user is working in, and
    // application-modal so no window of the program takes input while it is open (a window-modal
    // one would leave the other window typing and sending behind it).
    QWidget *active = QApplication::activeWindow();
    PlacedBox box(caption, text, active, active);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

namespace {

// Each line of the note whole ("… e mais 103 do mesmo tipo"): the box grows to the longest one
// rather than breaking it before its last word. The box sizes itself each time the text is set,
// but it makes the note's label anew whenever a note comes after none, and a label made while the
// box stands is shown only later, so the box would measure without it and cut the note off. So
// the label is told not to wrap and shown, and the text set again for the box to take its
// measure.
void setNote(QMessageBox &box, const QString &note)
{
    box.setInformativeText(note);
    auto *label = box.findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel"));
    if (!label || (!label->wordWrap() && label->isVisible()))
        return;
    label->setWordWrap(false);
    if (box.isVisible())
        label->show();
    box.setInformativeText(note);
}

} // namespace

void ModalMessagePresenter::showReport(const QString &caption, const QString &text,
                                       const ReportNote &note)
{
    showReportOver(caption, text, note, nullptr);
}

void ModalMessagePresenter::showReportOver(const QString &caption, const QString &text,
                                           const ReportNote &note, const QWidget *over)
{
    PlacedBox box(caption, text, nullptr, over);
    setNote(box, note.text());
    QObject::connect(&note, &ReportNote::changed, &box,
                     [&box](const QString &changed) { setNote(box, changed); });
    // A board that keeps failing can keep a report standing for as long as it likes, and an
    // application-modal box would make the window system's close of the console (its close
    // button, Alt+F4) a dead letter all that time. So the report is modal to no window of Qt's
    // (window-modal without a parent) and holds back the windows' input itself, all but the way
    // out of the program.
    box.setWindowModality(Qt::WindowModal);
    const ReportModality modality;
    box.exec();
}
