// What a shell completes for one program, taken from its tables: its options and what their
// values are, its commands, each command's board and verbs and what follows each verb.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace TableTexts {

// What a word stands for, so that a shell offers what exists on this machine.
enum class Offer
{
    Nothing, // a number, a name, a free text
    Files,
    Ports, // the COM names mapped to a device that is there, and the serial devices
    Hosts,
};

struct ShellOption
{
    QString name; // with its dashes: "--jobs", "-V"
    bool takesValue = false;
    Offer value = Offer::Nothing;
};

struct ShellVerb
{
    QString name;
    QStringList candidates; // what may follow it; a word ending in "=" is followed by its value
};

struct ShellCommand
{
    QString name;
    QStringList options;          // the options it takes, with their dashes
    Offer board = Offer::Nothing; // the word after the command
    QList<ShellVerb> verbs;       // after the board; none for a command that takes a file
};

struct ShellModel
{
    QString program;
    QList<ShellOption> options; // every option the program takes
    QList<ShellCommand> commands;
    // "n:DEVICE" for every COM number the fixed table gives a device.
    QStringList comDevices;
};

ShellModel boardctlModel();
ShellModel boardsimModel();

} // namespace TableTexts
