// A stand-in board for the serial tests: a pseudo-terminal whose far side the test holds, and
// whose near side is attached as a COM port through the user's override folder.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <termios.h>

class PtyBoard
{
public:
    // Creates the pair and attaches it as COMn; isValid() tells whether that worked.
    explicit PtyBoard(int portNumber);
    ~PtyBoard();
    PtyBoard(const PtyBoard &) = delete;
    PtyBoard &operator=(const PtyBoard &) = delete;

    bool isValid() const { return master_ >= 0; }
    QString devicePath() const { return devicePath_; }

    // Bytes from the board to the program.
    bool write(QByteArrayView bytes);
    // As many of the bytes as the terminal takes now; 0 when it is full, -1 when it failed.
    qsizetype writeSome(QByteArrayView bytes);
    // Everything the program has sent so far (reads what is pending on every call).
    QByteArray received();
    // Reads nothing from now on, so the program's output piles up.
    void stopReading() { reading_ = false; }
    void startReading() { reading_ = true; }
    // The board goes away, as a pulled adapter does.
    void closeFarSide();

    // The line settings as the device has them now.
    termios settings() const;

    // How many descriptors of this process have the device open (the board holds one itself).
    int openCount() const;

    // Whether the terminal is in exclusive mode (TIOCEXCL), which keeps out every open but
    // root's: a test run as root sees here what an ordinary user would meet.
    bool exclusiveMode() const;

private:
    int master_ = -1;
    int slave_ = -1;
    QString devicePath_;
    QString link_;
    QByteArray received_;
    bool reading_ = true;
};
