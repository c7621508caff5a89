#include "widgets/message_presenter.h"

#include "widgets/report_modality.h"
#include "widgets/window_placement.h"

#include <QApplication>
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

void ModalMessagePresenter::showReport(const QString &caption, const QString &text,
                                       const ReportNote &note)
{
    showReportOver(caption, text, note, nullptr);
}

void ModalMessagePresenter::showReportOver(const QString &caption, const QString &text,
                                           const ReportNote &note, const QWidget *over)
{
    PlacedBox box(caption, text, nullptr, over);
    box.setInformativeText(note.text());
    QObject::connect(&note, &ReportNote::changed, &box, &QMessageBox::setInformativeText);
    // A board that keeps failing can keep a report standing for as long as it likes, and an
    // application-modal box would make the window system's close of the console (its close
    // button, Alt+F4) a dead letter all that time. So the report is modal to no window of Qt's
    // (window-modal without a parent) and holds back the windows' input itself, all but the way
    // out of the program.
    box.setWindowModality(Qt::WindowModal);
    const ReportModality modality;
    box.exec();
}
