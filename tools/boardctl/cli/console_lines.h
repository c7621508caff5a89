// Lines typed on standard input (the operator's Enter), handed to the event loop as they come:
// read on a thread of their own, as a Windows console cannot be watched like a socket.
#pragma once

#include <QObject>

#include <functional>

namespace BoardCtl {

class ConsoleLines : public QObject
{
public:
    explicit ConsoleLines(QObject *parent = nullptr);

    // A line came (true), or the input ended (false); called on this object's thread.
    std::function<void(bool line)> onLine;

    // Starts the reading thread, once; it is left blocked in its read when the program ends.
    void start();

private:
    bool started_ = false;
};

} // namespace BoardCtl
