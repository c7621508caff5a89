// Cuts what a client or the serial line sends into messages.
//
// The console ends a message in CR and the settings window in CR LF, so either byte ends a
// message and the empty messages between them are dropped. A tail without an end waits for more.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

namespace BoardSim {

class MessageSplitter
{
public:
    // A board's line buffer is small; a longer run without an end is thrown away whole.
    static constexpr qsizetype MaxPending = 4096;

    // The complete messages the bytes finish, in order, without their ends.
    QList<QByteArray> take(QByteArrayView bytes);
    QByteArray pending() const { return pending_; }
    void clear() { pending_.clear(); }

private:
    QByteArray pending_;
};

} // namespace BoardSim
