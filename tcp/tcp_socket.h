// The system calls the console's TCP client makes, behind one small interface.
//
// The client's state machine (events, their order, the output queue, the failure texts) is
// written once against this; each platform supplies one implementation file of it
// (tcp_socket_posix.cpp, tcp_socket_windows.cpp). Nothing outside that file sees a descriptor,
// errno or a platform header: error codes, and the system's words for them, come through here.
#pragma once

#include <QString>
#include <QtGlobal>

#include <cstdint>
#include <functional>
#include <memory>

class TcpSocket
{
public:
    // What one send or receive call did.
    struct Transfer
    {
        enum class Outcome
        {
            Moved,      // `bytes` bytes went out or came in
            WouldBlock, // the connection cannot take or give anything just now
            Ended,      // receiving only: the far end closed the connection in order
            Failed      // `error` holds the system's code
        };
        Outcome outcome = Outcome::Moved;
        qsizetype bytes = 0;
        int error = 0;
    };

    // A new non-blocking IPv4 stream socket. Null when the system refuses one; `error` then
    // holds its code.
    static std::unique_ptr<TcpSocket> create(int &error);

    // The system's description of one of its error codes, as the user is shown it.
    static QString systemText(int code);

    // The code a send gets when the connection's buffer has no room for it.
    static int bufferFullCode();

    virtual ~TcpSocket() = default;

    // Asks the system to hold no more than about this many received bytes for us.
    virtual void limitReceiveBuffer(int bytes) = 0;

    // Issues a non-blocking connect. 0 when it is under way (or already done): write readiness
    // then tells how it ended. Otherwise the system's code: the call itself was refused.
    virtual int startConnect(std::uint32_t address, std::uint16_t port) = 0;

    // The failure the connection has to report (0 for none); asking clears it.
    virtual int takePendingError() = 0;

    // Bytes that have arrived and can be read without waiting.
    virtual qsizetype pendingBytes() = 0;

    virtual Transfer send(const char *data, qsizetype size) = 0;
    virtual Transfer receive(char *data, qsizetype size) = 0;
    // Looks at the next byte without taking it: whether there is data, an orderly end or a
    // failure behind a readiness that came with nothing counted as pending.
    virtual Transfer peek() = 0;

    // Readiness watchers. Each handler runs from the event loop while its watch is on; a
    // handler may destroy this socket.
    virtual void setReadinessHandlers(std::function<void()> readable,
                                      std::function<void()> writable) = 0;
    virtual void watchReadable(bool on) = 0;
    virtual void watchWritable(bool on) = 0;

protected:
    TcpSocket() = default;
    TcpSocket(const TcpSocket &) = delete;
    TcpSocket &operator=(const TcpSocket &) = delete;
};
