#include "default_error_handler.h"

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
    return QStringLiteral(VBT_TITLE);
}

void DefaultErrorHandler::handle(const QString &message)
{
    MessagePresenter *presenter = &presenter_;
    const QString text = withFullStop(message);
    QMetaObject::invokeMethod(
        context_, [presenter, text] { presenter->showError(caption(), text); }, Qt::QueuedConnection);
}
