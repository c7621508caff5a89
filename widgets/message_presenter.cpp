#include "widgets/message_presenter.h"

#include "widgets/report_modality.h"

#include <QApplication>
#include <QMessageBox>

void ReportNote::setText(const QString &text)
{
    if (text == text_)
        return;
    text_ = text;
    emit changed(text_);
}

void ModalMessagePresenter::showError(const QString &caption, const QString &text)
{
    // Parented to the active window so the box sits over the window the user is working in, and
    // application-modal so no window of the program takes input while it is open (a window-modal
    // one would leave the other window typing and sending behind it).
    QMessageBox box(QMessageBox::Critical, caption, text, QMessageBox::Ok,
                    QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

void ModalMessagePresenter::showReport(const QString &caption, const QString &text,
                                       const ReportNote &note)
{
    QMessageBox box(QMessageBox::Critical, caption, text, QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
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
