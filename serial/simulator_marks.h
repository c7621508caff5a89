// The marks the board simulator leaves beside the COMn links it makes in the port override
// folder: a hidden file .COMn.velmora-boardsim naming the process that made the link (its number
// and start time) and the pseudo-terminal it pointed the link at.
//
// The simulator writes and clears them; the settings window and the client read them, so that
// a link whose simulator has gone is never opened: its pseudo-terminal went with it, and the
// number may since belong to another program's terminal. A mark is judged whole before any of
// it is used, and its maker counts as there only while that very process (same number, same
// start time) still holds the pseudo-terminal the link points at.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace SimulatorMarks {

struct Mark
{
    qint64 pid = 0;
    QByteArray started;
    QString device;
};

// The mark of COMn in the folder.
QString markPath(const QString &folder, int number);
// The number of a mark's file name, spelt exactly as the simulator spells it
// (".COM97.velmora-boardsim", COM1 to COM256); 0 for any other name.
int markNumber(const QString &fileName);
// A mark's text, and this process's mark for a link to the device.
QByteArray markText(const Mark &mark);
Mark ownMark(const QString &device);
// The mark in the file, or nothing when the file is none or is not a whole, valid mark.
std::optional<Mark> readMark(const QString &path);

enum class Standing
{
    Unmarked,  // no mark: the link is the user's own
    Live,      // its simulator runs and holds the pseudo-terminal the link points at
    Ended,     // its simulator has gone, or the terminal there is not the one it made
    Elsewhere, // the link points somewhere else than the mark says: someone repointed it
    Invalid,   // a mark file that is no valid mark
};

struct Judgement
{
    Standing standing = Standing::Unmarked;
    Mark mark; // as read; empty unless the mark is valid
};

// How the link COMn of the folder stands by its mark.
Judgement judge(const QString &folder, int number);

// Whether the path names a pseudo-terminal's device: /dev/pts/N, and if it exists, a terminal
// of the pseudo-terminal kind (never a real port someone named like one).
bool isPseudoTerminal(const QString &device);

// Why the link must not be opened, said to follow the port's name ("belongs to a board
// simulator that has ended ..."); empty when it may.
QString refusal(const QString &folder, int number);

} // namespace SimulatorMarks
