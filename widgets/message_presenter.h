// Shows the program's modal boxes. Tests put a recorder in place of the real one.
#pragma once

#include <QObject>
#include <QString>

class QWidget;

// The lines an open failure report shows beneath its text: how many more failures were counted
// into it while it stood. The error handler changes it; the box follows.
class ReportNote : public QObject
{
    Q_OBJECT

public:
    QString text() const { return text_; }
    void setText(const QString &text);

signals:
    void changed(const QString &text);

private:
    QString text_;
};

class MessagePresenter
{
public:
    virtual ~MessagePresenter() = default;
    // A modal box with the error icon and an OK button; returns when the user closes it.
    virtual void showError(const QString &caption, const QString &text) = 0;
    // The failure report: the same box, which also shows the note beneath its text and follows its
    // changes for as long as it is open. A presenter whose box is gone at once has no use for it.
    virtual void showReport(const QString &caption, const QString &text, const ReportNote &note)
    {
        Q_UNUSED(note);
        showError(caption, text);
    }
    // The report of a failure in a window's own handlers or link, standing over that window
    // (none: the window the program was started in).
    virtual void showReportOver(const QString &caption, const QString &text, const ReportNote &note,
                                const QWidget *over)
    {
        Q_UNUSED(over);
        showReport(caption, text, note);
    }
};

class ModalMessagePresenter : public MessagePresenter
{
public:
    void showError(const QString &caption, const QString &text) override;
    void showReport(const QString &caption, const QString &text, const ReportNote &note) override;
    void showReportOver(const QString &caption, const QString &text, const ReportNote &note,
                        const QWidget *over) override;
};
