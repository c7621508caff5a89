// The smallest board on 127.0.0.1: reads requests up to their CR and answers each with
// "2;1;1;" CR LF (relay 1 is on), on a thread of its own.
#pragma once

#include <cstdint>
#include <thread>

class EchoBoard
{
public:
    EchoBoard();
    ~EchoBoard();
    EchoBoard(const EchoBoard &) = delete;
    EchoBoard &operator=(const EchoBoard &) = delete;

    std::uint16_t port() const { return port_; }

private:
    void serve();

    int listener_ = -1;
    std::uint16_t port_ = 0;
    std::thread thread_;
};
