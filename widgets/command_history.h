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
//
// Bounded in lines and in characters alike: a pasted line can be megabytes long, and a thousand
// of those would hold gigabytes for a walk nobody takes. A line longer than the link can ever
// send is not kept at all: it was refused, and bringing it back could only be refused again.
class CommandHistory
{
public:
    // More than anyone walks back through; the oldest go first past either bound.
    static constexpr qsizetype MaxLines = 1000;
    // 16 MB of text at most, twice the longest line the console can send.
    static constexpr qsizetype MaxCharacters = 8 * 1024 * 1024;

    // `maxLineLength`: the longest line the link can take in one send.
    explicit CommandHistory(qsizetype maxLineLength = MaxCharacters);

    // A line sent. The walk starts again from the line being typed.
    void add(const QString &line);
    // The line to show after Up, given what the field holds now; nothing when there is none older.
    std::optional<QString> older(const QString &current);
    // The line to show after Down; nothing when the walk is already at the line being typed.
    std::optional<QString> newer();

    qsizetype size() const { return lines_.size(); }
    qsizetype characters() const { return characters_; }
    qsizetype maxLineLength() const { return maxLineLength_; }

private:
    qsizetype maxLineLength_;
    qsizetype characters_ = 0;
    QStringList lines_; // newest first
    qsizetype at_ = -1; // the line shown, -1 for the one being typed
    QString typed_;
};

// Gives a line edit its history: Up and Down walk it; the window tells it each line it sends.
class CommandLineHistory : public QObject
{
public:
    CommandLineHistory(QLineEdit *edit, qsizetype maxLineLength);

    void sent(const QString &line) { history_.add(line); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *edit_;
    CommandHistory history_;
};
