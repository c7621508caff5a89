#include "app/default_error_handler.h"

#include "app/report_text.h"
#include "core/app_identity.h"

#include <QMetaObject>
#include <QStringList>
#include <QWidget>

struct DefaultErrorHandler::OpenReport
{
    QString text;
    FailureKind kind = FailureKind::Other;
    int alike = 0;
    int sameKind = 0;
    int others = 0;
    ReportNote note;

    void updateNote() { note.setText(foldedNote(alike, others, sameKind)); }
};

QString withFullStop(const QString &message)
{
    // Compares character codes: "a" (97) gets the stop, "!" (33) does not. The empty test comes
    // first because back() needs a character.
    if (!message.isEmpty() && message.back().unicode() > u'.')
        return message + u'.';
    return message;
}

// For example, foldedNote(1, 3) gives "… e mais 1 igual" and, on a second line, "… e mais 3 falhas
// diferentes".
QString foldedNote(int alike, int others, int sameKind)
{
    QStringList lines;
    if (alike == 1)
        lines << QStringLiteral("… e mais 1 igual");
    else if (alike > 1)
        lines << QStringLiteral("… e mais %1 iguais").arg(alike);
    if (sameKind > 0)
        lines << QStringLiteral("… e mais %1 do mesmo tipo").arg(sameKind);
    if (others == 1)
        lines << QStringLiteral("… e mais 1 falha diferente");
    else if (others > 1)
        lines << QStringLiteral("… e mais %1 falhas diferentes").arg(others);
    return lines.join(u'\n');
}

DefaultErrorHandler::DefaultErrorHandler(MessagePresenter &presenter, QObject *context)
    : presenter_(presenter), context_(context)
{
}

DefaultErrorHandler::~DefaultErrorHandler() = default;

QString DefaultErrorHandler::caption()
{
    return AppIdentity::title();
}

void DefaultErrorHandler::handle(const QString &message, FailureKind kind, const QWidget *origin)
{
    // The handler lives as long as its context (the application object holds both), so a report
    // still queued when they go is dropped by Qt.
    const QString text = withFullStop(message);
    QMetaObject::invokeMethod(
        context_,
        [this, text, kind, origin = QPointer<const QWidget>(origin)] { show(text, kind, origin); },
        Qt::QueuedConnection);
}

DefaultErrorHandler::OpenReport *DefaultErrorHandler::openReportWith(const QString &text) const
{
    for (const auto &report : open_) {
        if (report->text == text)
            return report.get();
    }
    return nullptr;
}

DefaultErrorHandler::OpenReport *DefaultErrorHandler::openReportOf(FailureKind kind) const
{
    // Failures of kind Other match by text alone.
    if (kind == FailureKind::Other)
        return nullptr;
    for (const auto &report : open_) {
        if (report->kind == kind)
            return report.get();
    }
    return nullptr;
}

void DefaultErrorHandler::show(const QString &text, FailureKind kind, const QWidget *origin)
{
    if (OpenReport *same = openReportWith(text)) {
        ++same->alike;
        same->updateNote();
        return;
    }
    if (OpenReport *sameKind = openReportOf(kind)) {
        ++sameKind->sameKind;
        sameKind->updateNote();
        return;
    }
    if (open_.size() >= std::size_t(MaxOpenReports)) {
        OpenReport &innermost = *open_.back();
        ++innermost.others;
        innermost.updateNote();
        return;
    }
    open_.push_back(std::make_unique<OpenReport>());
    open_.back()->text = text;
    open_.back()->kind = kind;
    // Folded by the text as it came; shown as the log would show it, within bounds.
    presenter_.showReportOver(caption(), ReportText::shown(text), open_.back()->note, origin);
    open_.pop_back();
}
