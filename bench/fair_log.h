// The fair reference for the traffic log: a bare QPlainTextEdit set up as the console's log (its
// size, font, wrapping, scroll bar, no undo) and fed the way the tool is fed. A raw non-blocking
// socket with the tool's 16 KiB receive buffer is read through a QSocketNotifier, everything
// pending at once, and each read is one append; frames are paced as the tool paces them (a
// change after a quiet frame is painted at once, changes that follow within 33 ms wait for the
// next frame). What it leaves out is what only the tool does: the wire-text table, the visible
// symbols for control characters, the pieces of long lines and the scrollback limit.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPlainTextEdit>
#include <QTimer>

#include <cstdint>
#include <memory>

class QSocketNotifier;

class FairLog : public QObject
{
public:
    // Shows the log and connects to the board on 127.0.0.1 at this port.
    explicit FairLog(std::uint16_t port);
    ~FairLog() override;

    QPlainTextEdit &log() { return *log_; }
    // True once the log's last complete line is the one given.
    bool endsWith(const QString &lastLine) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void read();
    void paintHeldFrame();

    std::unique_ptr<QPlainTextEdit> log_;
    int fd_ = -1;
    QSocketNotifier *readable_ = nullptr;
    QElapsedTimer sinceFrame_;
    QTimer heldFrame_;
    bool releasing_ = false;
};
