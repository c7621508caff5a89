#include "default_error_handler.h"

#include "app_identity.h"

#include <QMetaObject>

QString withFullStop(const QString &message)
{
    if (!message.isEmpty() && message.back().unicode() > u'.')
        return message + u'.';
    return message;
}

DefaultErrorHandler::DefaultErrorHandler(MessagePresenter &presenter, QObject *context)
    : presenter_(presenter), context_(context)
{
}

QString DefaultErrorHandler::caption()
{
    return AppIdentity::title();
}

void DefaultErrorHandler::handle(const QString &message)
{
    post(withFullStop(message));
}

void DefaultErrorHandler::post(const QString &text)
{
    // The handler lives as long as its context (the application object holds both), so a report
    // still queued when they go is dropped by Qt.
    QMetaObject::invokeMethod(
        context_, [this, text] { show(text); }, Qt::QueuedConnection);
}

void DefaultErrorHandler::show(const QString &text)
{
    if (openReports_ >= MaxOpenReports) {
        if (waiting_.size() < std::size_t(MaxWaitingReports))
            waiting_.push_back(text);
        return;
    }
    ++openReports_;
    presenter_.showError(caption(), text);
    --openReports_;
    if (waiting_.empty())
        return;
    post(waiting_.front());
    waiting_.pop_front();
}
