// Each link's verbs, one row each. Parsing, the "Commands:" block of the help, the refusal that
// lists a link's verbs and the shell completion all read these rows, so a verb is its row and the
// function that makes its steps.
#pragma once

#include "tools/boardctl/steps/serial_step.h"
#include "tools/boardctl/steps/tcp_step.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace BoardCtl {

// How many words follow a verb.
enum class Takes
{
    None,
    One,
    OneOrMore
};

// The words a shell offers for a verb's arguments.
using Candidates = QStringList (*)();

struct VerbText
{
    QString name;
    QString arguments; // as the help shows them: "ADDRESS...|all"
    QString help;      // one line
    Takes takes;
    // What the refusal says after the verb's name when the count of arguments is wrong; a verb
    // that takes none says so in the same words as every other.
    QString wrongCount = {};
    bool waits = false;              // --wait applies to it
    Candidates candidates = nullptr; // nothing to offer when null
};

template <typename Step> struct Verb : VerbText
{
    // Its steps from its arguments (their count already checked), or no value with the reason.
    std::optional<QList<Step>> (*steps)(const QStringList &arguments, int waitMs,
                                        QString *error) = nullptr;
};

const QList<Verb<TcpStep>> &tcpVerbs();
const QList<Verb<SerialStep>> &serialVerbs();

} // namespace BoardCtl
