// The traffic log of a working window: every message sent and every text received, as lines.
//
// Plain text only: what the board sends is shown as characters, never as markup, and the control
// characters that have no glyph of their own are shown as their visible symbols. The user may type
// into it, select in it, and clear it with a double-click. Tab and Shift+Tab move on to the
// window's next and previous control, as in the rest of the window; Ctrl+Tab types a tab.
//
// What it holds is bounded: no line is laid out as one block longer than a few thousand
// characters (a longer one is shown in pieces), and past the scrollback limit the oldest entries
// leave the top, many at a time, so that trimming costs little per line.
//
// Its context menu can save it to a file: every entry still in the log, as it was logged (not as
// the user may since have edited the text on screen), each line stamped with when it was logged.
// Nothing is written unless the user asks.
#pragma once

#include "log/log_record.h"

#include <QPlainTextEdit>

#include <functional>

class MessagePresenter;
class QMenu;

class TrafficLog : public QPlainTextEdit
{
    Q_OBJECT

public:
    explicit TrafficLog(QWidget *parent = nullptr);

    static inline const QString TxPrefix = QStringLiteral("[Tx] ");
    static inline const QString RxPrefix = QStringLiteral("[Rx] ");

    // A working day of a chatty board, far more than a technician scrolls back through, at a
    // memory cost that stays in the low hundreds of megabytes: whichever is reached first.
    static constexpr qsizetype ScrollbackLines = 200'000;
    static constexpr qsizetype ScrollbackCharacters = 16 * 1024 * 1024;
    // Past the limit, this share of it leaves the top at once: small enough that a trim never
    // holds up the window for long, large enough that the next one is thousands of lines away.
    static constexpr qsizetype TrimShare = 32;

    // Adds one entry at the end. Line terminators inside the text (CR LF, LF or CR) break it into
    // further lines, as they would in any plain text view; those lines are indented under the
    // entry's first, so that nothing received can pass for an entry of its own.
    void addLine(const QString &text);
    // Adds several entries at the end, in one edit.
    void addLines(const QStringList &entries);

    // The text as the log shows it: controls without a glyph become their visible symbols.
    static QString displayText(const QString &text);

    // A smaller scrollback, for a test that needs to see the trimming without filling the real one.
    void setScrollbackLimit(qsizetype lines, qsizetype characters);

    // The context menu at a point of the document: the standard entries of an editable text,
    // then "Salvar registro..." (while there is something to save).
    QMenu *createContextMenu(const QPoint &position);

    // Asks for a file and saves the log to it; a failure is shown in the error box, and the log
    // stays as it was.
    void saveLog();

    // Where a failure to save is shown; without one, in a modal box of the log's own.
    void setPresenter(MessagePresenter *presenter) { presenter_ = presenter; }

    // Asks the user for the file to save to; an empty answer saves nothing. A test puts its own.
    std::function<QString(QWidget *parent)> askSavePath;

    // Raised by a double-click anywhere in the text area.
    std::function<void()> onDoubleClick;

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void append(const QStringView *entries, qsizetype count);
    void makeRoomFor(qsizetype blocks, qsizetype characters);
    void removeTopBlocks(qsizetype count);
    void forgetEntriesWhenEmptied();

    LogRecord record_;
    qsizetype scrollbackLines_ = ScrollbackLines;
    qsizetype scrollbackCharacters_ = ScrollbackCharacters;
    MessagePresenter *presenter_ = nullptr;
};
