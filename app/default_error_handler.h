// The application's default error handler: every failure that leaves an event handler ends
// here and is shown in the failure report, after which the program carries on.
#pragma once

#include "protocol/failure.h"
#include "widgets/message_presenter.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <vector>

// The report's text: a "." is added when the message ends in a character above "." (a letter or
// a digit, say), but not after ".", "'" or ")".
QString withFullStop(const QString &message);

// The note beneath a report's text that counts the failures folded into it: "… e mais 37 iguais"
// for failures with the same text, "… e mais 12 do mesmo tipo" for failures of the report's kind
// with another text, "… e mais 5 falhas diferentes" for the others that came while no further box
// could open; empty when there were none.
QString foldedNote(int alike, int others, int sameKind = 0);

class DefaultErrorHandler
{
public:
    // Each report runs a nested event loop, inside which a further failure opens a further
    // report. A board that sends something other than its protocol fails one data event after
    // the other. So a failure whose text an open report already shows is counted into that
    // report instead of stacking a box of its own, and so is a failure of a kind that varies its
    // text (a reply field that does not convert) when a report of that kind stands: garbage
    // fails with a new text every block. Distinct failures nest at most this deep, and past that
    // they are counted into the innermost report. Nothing is dropped uncounted, and the user is
    // never more than this many OKs away from the windows.
    static constexpr int MaxOpenReports = 16;

    DefaultErrorHandler(MessagePresenter &presenter, QObject *context);
    ~DefaultErrorHandler();

    // Never opens the box on the spot: the call that failed may be a link's I/O callback, which
    // must finish its own bookkeeping first. The report is posted to the event loop instead. It
    // stands over `origin`, the window whose handler or link failed (none: the console).
    void handle(const QString &message, FailureKind kind = FailureKind::Other,
                const QWidget *origin = nullptr);

    static QString caption();

private:
    struct OpenReport;

    void show(const QString &text, FailureKind kind, const QWidget *origin);
    OpenReport *openReportWith(const QString &text) const;
    OpenReport *openReportOf(FailureKind kind) const;

    MessagePresenter &presenter_;
    QObject *context_;
    std::vector<std::unique_ptr<OpenReport>> open_; // outermost first
};
