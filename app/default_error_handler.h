// The application's default error handler: every failure that leaves an event handler ends
// here and is shown in the failure report, after which the program carries on.
#pragma once

#include "message_presenter.h"

#include <QObject>
#include <QString>

// The report's text: a "." is added when the message ends in a character above "." (a letter or
// a digit, say), but not after ".", "'" or ")".
QString withFullStop(const QString &message);

class DefaultErrorHandler
{
public:
    DefaultErrorHandler(MessagePresenter &presenter, QObject *context);

    // Never opens the box on the spot: the call that failed may be a link's I/O callback, which
    // must finish its own bookkeeping first. The report is posted to the event loop instead.
    void handle(const QString &message);

    static QString caption();

private:
    MessagePresenter &presenter_;
    QObject *context_;
};
