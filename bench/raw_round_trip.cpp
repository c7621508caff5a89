// The wire's floor: a bare ping-pong of a board-sized request and reply over 127.0.0.1 and over
// a pseudo-terminal, with blocking calls and no toolkit, the far end on a thread of its own.
//
// Usage: vbt-bench-raw-round-trip tcp|pty COUNT
// Prints "median_us=… p99_us=…" for COUNT round trips (after a warm-up).
#include "bench/bench_stats.h"
#include "tests/support/loopback_listener.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <pty.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <arpa/inet.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <thread>
#include <vector>

namespace {

constexpr std::string_view Request = "2;1;\r";
constexpr std::string_view Reply = "2;1;1;\r\n";
constexpr int WarmUp = 500;

bool writeAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n <= 0)
            return false;
        bytes.remove_prefix(size_t(n));
    }
    return true;
}

// Reads until `count` bytes have come; false at the end of the stream.
bool readExactly(int fd, size_t count)
{
    char buffer[256];
    while (count > 0) {
        const ssize_t n = ::read(fd, buffer, std::min(count, sizeof buffer));
        if (n <= 0)
            return false;
        count -= size_t(n);
    }
    return true;
}

// The far end: answers every request with the reply until the stream ends.
void answer(int fd)
{
    while (readExactly(fd, Request.size()) && writeAll(fd, Reply)) {
    }
}

std::vector<double> pingPong(int fd, int count)
{
    std::vector<double> samples;
    samples.reserve(size_t(count));
    for (int i = 0; i < WarmUp + count; ++i) {
        const auto start = std::chrono::steady_clock::now();
        if (!writeAll(fd, Request) || !readExactly(fd, Reply.size())) {
            std::fprintf(stderr, "the far end went away\n");
            std::exit(1);
        }
        const auto took = std::chrono::steady_clock::now() - start;
        if (i >= WarmUp)
            samples.push_back(std::chrono::duration<double, std::micro>(took).count());
    }
    return samples;
}

void noDelay(int fd)
{
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

std::vector<double> overTcp(int count)
{
    const LoopbackListener loopback = listenOnLoopback(1);
    if (!loopback.ok()) {
        std::perror("listen on 127.0.0.1");
        std::exit(1);
    }
    const int listener = loopback.fd;
    const sockaddr_in address = loopbackAddress(loopback.port);
    std::thread far([listener] {
        const int peer = ::accept(listener, nullptr, nullptr);
        noDelay(peer);
        answer(peer);
        ::close(peer);
    });
    const int client = ::socket(AF_INET, SOCK_STREAM, 0);
    if (::connect(client, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
        std::perror("connect to 127.0.0.1");
        std::exit(1);
    }
    noDelay(client);
    auto samples = pingPong(client, count);
    ::close(client);
    far.join();
    ::close(listener);
    return samples;
}

std::vector<double> overPty(int count)
{
    int master = -1;
    int slave = -1;
    termios raw{};
    cfmakeraw(&raw);
    if (::openpty(&master, &slave, nullptr, &raw, nullptr) != 0) {
        std::perror("openpty");
        std::exit(1);
    }
    std::thread far([slave] { answer(slave); });
    auto samples = pingPong(master, count);
    // Closing the master ends the far end's read.
    ::close(master);
    far.join();
    ::close(slave);
    return samples;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s tcp|pty COUNT\n", argv[0]);
        return 2;
    }
    const std::string_view wire = argv[1];
    const int count = std::atoi(argv[2]);
    const auto samples = wire == "pty" ? overPty(count) : overTcp(count);
    std::printf("median_us=%.2f p99_us=%.2f\n", Bench::percentile(samples, 50),
                Bench::percentile(samples, 99));
    return 0;
}
