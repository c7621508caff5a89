#include "message_presenter.h"

#include <QApplication>
#include <QMessageBox>

void ModalMessagePresenter::showError(const QString &caption, const QString &text)
{
    // Parented to the active window so the box sits over the window the user is working in, and
    // application-modal so no other window takes input while it is open.
    QMessageBox box(QMessageBox::Critical, caption, text, QMessageBox::Ok,
                    QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}
