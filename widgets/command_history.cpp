/*
 * Key presses reach the filter before the line edit does, and it turns plain Up and Down into
 * steps through the history. One index into the newest-first list holds the place between presses,
 * and adding a line resets it.
 */
#include "widgets/command_history.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>

#include <algorithm>

CommandHistory::CommandHistory(qsizetype maxLineLength)
    : maxLineLength_(std::min(maxLineLength, MaxCharacters))
{
}

void CommandHistory::add(const QString &line)
{
    at_ = -1;
    typed_.clear();
    if (line.size() > maxLineLength_)
        return;
    // The same line again and again is one step back, not many.
    if (lines_.isEmpty() || lines_.front() != line) {
        lines_.prepend(line);
        characters_ += line.size();
    }
    // The line just added stays: its length is at most MaxCharacters.
    while (lines_.size() > MaxLines || characters_ > MaxCharacters) {
        characters_ -= lines_.last().size();
        lines_.removeLast();
    }
}

std::optional<QString> CommandHistory::older(const QString &current)
{
    if (at_ + 1 >= lines_.size())
        return std::nullopt;
    // Only the first step up saves the field; later, current is a recalled line.
    if (at_ < 0)
        typed_ = current;
    return lines_[++at_];
}

std::optional<QString> CommandHistory::newer()
{
    if (at_ < 0)
        return std::nullopt;
    --at_;
    // From at_ 1, Down shows lines_[0]; from 0, the typed text.
    return at_ < 0 ? typed_ : lines_[at_];
}

CommandLineHistory::CommandLineHistory(QLineEdit *edit, qsizetype maxLineLength)
    : QObject(edit), edit_(edit), history_(maxLineLength)
{
    edit->installEventFilter(this);
}

bool CommandLineHistory::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != edit_ || event->type() != QEvent::KeyPress)
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    if (key->modifiers() & ~Qt::KeypadModifier)
        return false;
    std::optional<QString> shown;
    if (key->key() == Qt::Key_Up)
        shown = history_.older(edit_->text());
    else if (key->key() == Qt::Key_Down)
        shown = history_.newer();
    else
        return false;
    if (shown)
        edit_->setText(*shown);
    // Consumed even at either end of the walk, where the text stays unchanged.
    return true;
}
