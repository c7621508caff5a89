/*
 * Collects bytes in pending_ until a CR or LF ends the message, across as many calls as that
 * takes.
 */
#include "tools/boardsim/message_splitter.h"

namespace BoardSim {

QList<QByteArray> MessageSplitter::take(QByteArrayView bytes)
{
    QList<QByteArray> messages;
    for (char c : bytes) {
        if (c == '\r' || c == '\n') {
            if (!pending_.isEmpty())
                messages.append(pending_);
            pending_.clear();
        } else if (pending_.size() < MaxPending) {
            pending_.append(c);
        } else {
            // The 4097th byte goes with the 4096 held.
            pending_.clear();
        }
    }
    return messages;
}

} // namespace BoardSim
