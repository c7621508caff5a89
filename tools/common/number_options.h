// Whole-number command-line options of the command-line programs, each read and checked against
// its range in one place, so every program words a bad value the same way.
#pragma once

#include <QList>
#include <QString>

class QCommandLineParser;

namespace ToolOptions {

struct NumberOption
{
    QString name; // without the leading "--"
    int minimum;
    int maximum;
    int *target; // set when the option is given and fits
};

// Sets the target of every given option; returns the first one that is malformed or out of range
// as a message ("--NAME takes a whole number from MIN to MAX, not "VALUE"."), empty when all fit.
QString readNumbers(const QCommandLineParser &parser, const QList<NumberOption> &numbers);

} // namespace ToolOptions
