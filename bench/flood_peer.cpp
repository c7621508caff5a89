/*
 * A caller's thread leaves the parameters of a run under mutex_ and sets busy_; the serving thread
 * copies them, writes the lines without holding the lock, then clears busy_ and wakes whoever
 * waits. The one condition variable carries both directions as well as the stop, so each wait
 * checks its own predicate. A single connection is accepted and serves all runs.
 */
#include "bench/flood_peer.h"

#include "tests/support/loopback_listener.h"
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>

FloodPeer::FloodPeer()
{
    const LoopbackListener listener = listenOnLoopback(1);
    if (!listener.ok()) {
        std::perror("flood peer: listen on 127.0.0.1");
        std::exit(1);
    }
    listener_ = listener.fd;
    port_ = listener.port;
    thread_ = std::thread([this] { serve(); });
}

// stop_ is looked at only between runs, so the join waits for a run in progress to finish.
FloodPeer::~FloodPeer()
{
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
    // Wakes an accept() that never got its connection.
    ::shutdown(listener_, SHUT_RDWR);
    thread_.join();
    ::close(listener_);
}

QByteArray FloodPeer::line(int index, int length)
{
    // The number makes 13 characters, so line(42, 20) gets 7 dots; a length below 13 cuts nothing.
    QByteArray text = "2;1;1;#" + QByteArray::number(index).rightJustified(6, '0');
    if (text.size() < length)
        text.append(QByteArray(length - text.size(), '.'));
    return text;
}

// Call this only when no run is in progress: the thread clears busy_ at the end of a run, which
// would also wipe out a request made meanwhile.
void FloodPeer::send(int first, int count, int length)
{
    {
        std::lock_guard lock(mutex_);
        first_ = first;
        count_ = count;
        length_ = length;
        seconds_ = 0;
        sent_ = 0;
        busy_ = true;
    }
    changed_.notify_all();
}

void FloodPeer::sendFor(int first, double seconds, int length)
{
    {
        std::lock_guard lock(mutex_);
        first_ = first;
        // The largest count for which first + count still fits an int; in practice the time ends
        // the run.
        count_ = INT_MAX - first;
        length_ = length;
        seconds_ = seconds;
        sent_ = 0;
        busy_ = true;
    }
    changed_.notify_all();
}

bool FloodPeer::sending()
{
    std::lock_guard lock(mutex_);
    return busy_;
}

void FloodPeer::waitUntilSent()
{
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !busy_ || stop_; });
}

void FloodPeer::drainInput(int fd)
{
    char sink[4096];
    pollfd watch{fd, POLLIN, 0};
    // The zero timeout keeps this from ever blocking the flood. Unread input would in the end fill
    // the socket buffers and stall the client's writes.
    while (::poll(&watch, 1, 0) > 0 && (watch.revents & POLLIN) &&
           ::recv(fd, sink, sizeof sink, MSG_DONTWAIT) > 0) {
    }
}

void FloodPeer::serve()
{
    const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0)
        return;
    for (;;) {
        int first = 0;
        int count = 0;
        int length = 0;
        double seconds = 0;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [this] { return busy_ || stop_; });
            if (stop_)
                break;
            first = first_;
            count = count_;
            length = length_;
            seconds = seconds_;
        }
        const int perWrite = linesPerWrite_;
        const int noDelay = perWrite == 1 ? 1 : 0;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof noDelay);
        using Clock = std::chrono::steady_clock;
        const auto end = Clock::now() + std::chrono::duration<double>(seconds);
        // Whole chunks of lines per write: the wire, not this thread, sets the pace.
        QByteArray chunk;
        int inChunk = 0;
        for (int i = first; i - first < count; ++i) {
            chunk += line(i, length) + "\r\n";
            ++inChunk;
            // With length 20 a line takes 22 bytes, so a chunk is full at 1490 lines, or 32780
            // bytes.
            const bool full = perWrite > 0 ? inChunk >= perWrite : chunk.size() >= 32768;
            // The clock is checked only at a full chunk, so a timed run sends at least one and
            // ends on a whole one.
            const bool last =
                i - first == count - 1 || (full && seconds > 0 && Clock::now() >= end);
            if (full || last) {
                drainInput(fd);
                const char *data = chunk.constData();
                qsizetype left = chunk.size();
                while (left > 0) {
                    // A send may take only part of the chunk, hence the loop; MSG_NOSIGNAL turns a
                    // closed connection into an error instead of a fatal SIGPIPE.
                    const ssize_t n = ::send(fd, data, size_t(left), MSG_NOSIGNAL);
                    if (n <= 0) {
                        std::perror("flood peer: send");
                        std::exit(1);
                    }
                    data += n;
                    left -= n;
                }
                chunk.clear();
                inChunk = 0;
                sent_ = i - first + 1;
                if (last)
                    break;
            }
        }
        {
            std::lock_guard lock(mutex_);
            busy_ = false;
        }
        changed_.notify_all();
    }
    ::close(fd);
}
