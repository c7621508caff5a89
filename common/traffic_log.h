// The traffic log of a working window: every message sent and every text received, as lines.
//
// Plain text only: what the board sends is shown as characters, never as markup, and the control
// characters that have no glyph of their own are shown as their visible symbols. The user may type
// into it, select in it, and clear it with a double-click.
#pragma once

#include <QPlainTextEdit>

#include <functional>

class TrafficLog : public QPlainTextEdit
{
    Q_OBJECT

public:
    explicit TrafficLog(QWidget *parent = nullptr);

    static inline const QString TxPrefix = QStringLiteral("[Tx] ");
    static inline const QString RxPrefix = QStringLiteral("[Rx] ");

    // Adds one entry at the end. Line terminators inside the text (CR LF, LF or CR) break it into
    // further lines, as they would in any plain text view.
    void addLine(const QString &text);

    // The text as the log shows it: controls without a glyph become their visible symbols.
    static QString displayText(const QString &text);

    // Raised by a double-click anywhere in the text area.
    std::function<void()> OnDblClick;

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;
};
