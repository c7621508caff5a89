// The serial side's COM number: a symbolic link named COMn in the user's port override folder
// ($XDG_DATA_HOME/VelmoraBoardTool/ports), pointing at the simulator's pseudo-terminal.
//
// Left to itself it takes a number from 97 up. COM1 to COM96 stay out of reach: the fixed COM
// table gives them the machine's own serial, USB-serial and ACM devices, so a link there would
// hide a real port from the user's tools, and once the simulator had gone the number would open
// that real port for anyone who still expected the simulated board.
//
// Every link the simulator makes carries a mark beside it (serial/simulator_marks.h): a hidden
// file .COMn.velmora-boardsim naming the process that made it (its id and start time) and the
// pseudo-terminal. A link whose maker is gone points at a pseudo-terminal that went with it,
// even when another program has since been given one of the same number; a start removes those,
// and the window and the client refuse to open them meanwhile. A link without a valid mark, or
// pointed elsewhere since, or at anything but a pseudo-terminal, is someone else's and is never
// touched. Claims and clean-ups hold a
// lock on the folder, so simulators starting together never take or remove each other's links.
#pragma once

#include <QString>

namespace BoardSim {

class ComLink
{
public:
    static constexpr int FirstAutomaticNumber = 97;
    static constexpr int HighestNumber = 256;

    ComLink() = default;
    ~ComLink() { detach(); }
    ComLink(const ComLink &) = delete;
    ComLink &operator=(const ComLink &) = delete;

    static QString overrideFolder();

    // Before `count` serial sides start: removes the stale links earlier simulators left, then
    // checks that the numbers are there, from `first` on (0: anywhere from
    // FirstAutomaticNumber). False, with the refusal, when they are not.
    static bool prepare(int first, int count, QString *error);

    // Links COMn to the device: the number asked for, or with 0 the first one free from
    // FirstAutomaticNumber. On failure returns false with the reason in *error.
    bool attach(int number, const QString &device, QString *error);
    // Removes the link, unless someone has pointed it elsewhere meanwhile.
    void detach();

    int number() const { return number_; }

private:
    int number_ = 0;
    QString entry_;
    QString device_;
};

} // namespace BoardSim
