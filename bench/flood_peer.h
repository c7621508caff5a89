// A board on 127.0.0.1 that sends numbered reply lines as fast as loopback carries them, on a
// thread of its own so that the tool under test has the user-interface thread to itself.
//
// Lines look like "2;1;1;#000042" (padded with '.' to a chosen length) and end in CR LF. What the
// tool sends to it is read and thrown away.
#pragma once

#include <QByteArray>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

class FloodPeer
{
public:
    FloodPeer();
    ~FloodPeer();
    FloodPeer(const FloodPeer &) = delete;
    FloodPeer &operator=(const FloodPeer &) = delete;

    std::uint16_t port() const { return port_; }

    // One line as it goes on the wire, without its CR LF.
    static QByteArray line(int index, int length);

    // Starts sending lines first .. first + count - 1 and returns at once.
    void send(int first, int count, int length);
    // Starts sending lines from first on for the given time and returns at once: a flood that
    // stops by itself.
    void sendFor(int first, double seconds, int length);
    // From the next send on, writes of this many lines each (with Nagle's delay off for one)
    // instead of writes of 32 KiB; 0 goes back to those.
    void setLinesPerWrite(int lines) { linesPerWrite_ = lines; }
    // Lines of the last send written to the connection so far (whole chunks of them).
    int sent() const { return sent_; }
    // True until the last send has been written to the connection.
    bool sending();
    // Blocks until the last send() has been written to the connection.
    void waitUntilSent();

private:
    void serve();
    void drainInput(int fd);

    int listener_ = -1;
    std::uint16_t port_ = 0;
    std::mutex mutex_;
    std::condition_variable changed_;
    int first_ = 0;
    int count_ = 0;
    int length_ = 0;
    double seconds_ = 0;
    std::atomic<int> sent_{0};
    std::atomic<int> linesPerWrite_{0};
    bool stop_ = false;
    bool busy_ = false;
    std::thread thread_;
};
