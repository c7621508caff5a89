// The application's default error handler: every failure that leaves an event handler ends
// here and is shown in the failure report, after which the program carries on.
#pragma once

#include "message_presenter.h"

#include <QObject>
#include <QString>

#include <deque>

// The report's text: a "." is added when the message ends in a character above "." (a letter or
// a digit, say), but not after ".", "'" or ")".
QString withFullStop(const QString &message);

class DefaultErrorHandler
{
public:
    // Each report runs a nested event loop, inside which a further failure opens a further
    // report. A board that sends something other than its protocol fails one data event after
    // the other, and unbounded nesting ends in a stack overflow; so at most this many reports
    // stand open inside one another, and up to MaxWaitingReports more wait for one to close.
    static constexpr int MaxOpenReports = 16;
    static constexpr int MaxWaitingReports = 1000;

    DefaultErrorHandler(MessagePresenter &presenter, QObject *context);

    // Never opens the box on the spot: the call that failed may be a link's I/O callback, which
    // must finish its own bookkeeping first. The report is posted to the event loop instead.
    void handle(const QString &message);

    static QString caption();

private:
    void post(const QString &text);
    void show(const QString &text);

    MessagePresenter &presenter_;
    QObject *context_;
    int openReports_ = 0;
    std::deque<QString> waiting_;
};
