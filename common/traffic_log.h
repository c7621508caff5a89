// The traffic log of a working window: every message sent and every text received, as lines.
//
// Plain text only: what the board sends is shown as characters, never as markup, and the control
// characters that have no glyph of their own are shown as their visible symbols. The user may type
// into it, select in it, and clear it with a double-click.
//
// What it holds is bounded: no line is laid out as one block longer than a few thousand
// characters (a longer one is shown in pieces), and past the scrollback limit the oldest entries
// leave the top, many at a time, so that trimming costs little per line.
#pragma once

#include <QPlainTextEdit>

#include <deque>
#include <functional>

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

    // Adds one entry at the end. Line terminators inside the text (CR LF, LF or CR) break it into
    // further lines, as they would in any plain text view.
    void addLine(const QString &text);

    // The text as the log shows it: controls without a glyph become their visible symbols.
    static QString displayText(const QString &text);

    // A smaller scrollback, for a test that needs to see the trimming without filling the real one.
    void setScrollbackLimit(qsizetype lines, qsizetype characters);

    // Raised by a double-click anywhere in the text area.
    std::function<void()> OnDblClick;

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    // What one entry takes of the document.
    struct EntrySize
    {
        qsizetype blocks;
        qsizetype characters;
    };

    void append(const QStringView *entries, qsizetype count);
    void makeRoomFor(qsizetype blocks, qsizetype characters);
    void removeTopBlocks(qsizetype count);
    void forgetEntriesWhenEmptied();

    std::deque<EntrySize> entries_;
    qsizetype blocks_ = 0;
    qsizetype characters_ = 0;
    qsizetype scrollbackLines_ = ScrollbackLines;
    qsizetype scrollbackCharacters_ = ScrollbackCharacters;
};
