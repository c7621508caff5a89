// The serial side's COM number: a symbolic link named COMn in the user's port override folder
// ($XDG_DATA_HOME/VelmoraBoardTool/ports), pointing at the simulator's pseudo-terminal.
//
// Left to itself it takes a number from 97 up, which the fixed COM table leaves without a device:
// should the board vanish, opening its number fails rather than reaching a real serial port of
// the machine. A COMn the user has mapped is never touched. A link left by a simulator that was
// killed points at a pseudo-terminal that no longer exists; that one is taken over.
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

    // Links COMn to the device: the number asked for, or with 0 the first one free from
    // FirstAutomaticNumber. On failure
    // returns false with the reason in *error.
    bool attach(int number, const QString &device, QString *error);
    // Removes the link, unless someone has pointed it elsewhere meanwhile.
    void detach();

    int number() const { return number_; }

private:
    static bool isFree(const QString &entry);

    int number_ = 0;
    QString entry_;
    QString device_;
};

} // namespace BoardSim
