// The lines sent from a command line in this run, walked with Up and Down as in any terminal
// tool: Up brings back the newest line sent, then older ones; Down goes back towards the newest
// and past it to the line that was being typed, which is kept meanwhile. Nothing is kept between
// runs.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

class QLineEdit;

// The walk itself, apart from any widget.
class CommandHistory
{
public:
    // More than anyone walks back through; the oldest go first past it.
    static constexpr qsizetype MaxLines = 1000;

    // A line sent. The walk starts again from the line being typed.
    void add(const QString &line);
    // The line to show after Up, given what the field holds now; nothing when there is none older.
    std::optional<QString> older(const QString &current);
    // The line to show after Down; nothing when the walk is already at the line being typed.
    std::optional<QString> newer();

    qsizetype size() const { return lines_.size(); }

private:
    QStringList lines_; // newest first
    qsizetype at_ = -1; // the line shown, -1 for the one being typed
    QString typed_;
};

// Gives a line edit its history: Up and Down walk it; the window tells it each line it sends.
class CommandLineHistory : public QObject
{
public:
    explicit CommandLineHistory(QLineEdit *edit);

    void sent(const QString &line) { history_.add(line); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *edit_;
    CommandHistory history_;
};
