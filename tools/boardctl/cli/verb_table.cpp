/*
 * Builds the two verb tables, one for the TCP link and one for the serial link. Each row pairs a
 * verb's text with a function that turns the words after the verb into a list of steps, and for
 * get and set also with a function that lists completion words. The step functions talk to no
 * board: they parse, then describe the work as data. Where parsing fails they return no value, and
 * the parser they called has been given the error string to fill.
 */
#include "tools/boardctl/cli/verb_table.h"

#include "tools/boardctl/steps/parameter_arguments.h"
#include "tools/boardctl/steps/raw_text.h"
#include "tools/boardctl/steps/setting_arguments.h"

namespace BoardCtl {

namespace {

// --- What a shell offers after get and set: the table's entries, "all", or "ENTRY=".

QStringList addressWords()
{
    QStringList words;
    for (int address : allAddresses())
        words << QString::number(address);
    return words;
}

// Takes its list by value, so the word is added to a copy and the caller's list stays as it was.
QStringList withAll(QStringList words)
{
    return words << QStringLiteral("all");
}

// Turns each word into the start of an assignment: 12 becomes "12=", and the value is left for the
// user to type.
QStringList withEquals(QStringList words)
{
    for (QString &word : words)
        word += u'=';
    return words;
}

// For get, which accepts either addresses or the single word all.
QStringList addressCandidates()
{
    return withAll(addressWords());
}

// For set, which has no "all" form because every address needs a value of its own.
QStringList addressValueCandidates()
{
    return withEquals(addressWords());
}

QStringList codeCandidates()
{
    return withAll(allCodes());
}

// The serial counterpart of addressValueCandidates, with setting codes in place of numbers.
QStringList codeValueCandidates()
{
    return withEquals(allCodes());
}

// --- The steps of the TCP verbs.

std::optional<QList<TcpStep>> tcpGet(const QStringList &arguments, int, QString *error)
{
    // One bad argument refuses the whole command: nothing is returned until the full list has
    // parsed, so no step runs for the good ones before it.
    const auto addresses = parseParameterAddresses(arguments, error);
    if (!addresses)
        return std::nullopt;
    QList<TcpStep> steps;
    // One step per address, in the order the parser gave them; the value field is unused in a read
    // and stays 0.
    for (int address : *addresses)
        steps << TcpStep{TcpStep::Kind::Read, address, 0, {}};
    return steps;
}

std::optional<QList<TcpStep>> tcpSet(const QStringList &arguments, int, QString *error)
{
    const auto values = parseParameterValues(arguments, error);
    if (!values)
        return std::nullopt;
    QList<TcpStep> steps;
    // Each pair becomes its own write, so an argument list that parses to three values makes three
    // steps.
    for (const ParameterValue &value : *values)
        steps << TcpStep{TcpStep::Kind::Write, value.address, value.value, {}};
    return steps;
}

std::optional<QList<TcpStep>> tcpFactory(const QStringList &, int, QString *)
{
    return QList<TcpStep>{TcpStep{TcpStep::Kind::Factory, 0, 0, {}}};
}

std::optional<QList<TcpStep>> tcpRestart(const QStringList &, int waitMs, QString *)
{
    // A TCP step carries the wait in its value field: a wait of 5000 ms gives {Restart, 0, 5000,
    // {}}.
    return QList<TcpStep>{TcpStep{TcpStep::Kind::Restart, 0, waitMs, {}}};
}

std::optional<QList<TcpStep>> tcpSend(const QStringList &arguments, int, QString *error)
{
    // Taking front() relies on the count having been checked against the row's Takes::One; an
    // empty list must not get here.
    if (!checkRawText(arguments.front(), error))
        return std::nullopt;
    // The text goes into the step as typed; address and value mean nothing for a raw line.
    return QList<TcpStep>{TcpStep{TcpStep::Kind::Raw, 0, 0, arguments.front()}};
}

// --- The steps of the serial verbs.

std::optional<QList<SerialStep>> serialGet(const QStringList &arguments, int, QString *error)
{
    const auto codes = parseSettingCodes(arguments, error);
    if (!codes)
        return std::nullopt;
    QList<SerialStep> steps;
    // The value stays empty: a query sends the code alone.
    for (const QString &code : *codes)
        steps << SerialStep{SerialStep::Kind::Query, code, {}};
    return steps;
}

std::optional<QList<SerialStep>> serialSet(const QStringList &arguments, int, QString *error)
{
    const auto values = parseSettingValues(arguments, error);
    if (!values)
        return std::nullopt;
    QList<SerialStep> steps;
    // The value travels with the code so that the answer can later be compared with what was asked
    // for.
    for (const SettingValue &value : *values)
        steps << SerialStep{SerialStep::Kind::Set, value.code, value.value};
    return steps;
}

std::optional<QList<SerialStep>> serialVersion(const QStringList &, int, QString *)
{
    // The user types no code for this verb, so the step takes it from the protocol's constant.
    return QList<SerialStep>{
        SerialStep{SerialStep::Kind::Version, NetworkSettingsProtocol::FirmwareVersion, {}}};
}

std::optional<QList<SerialStep>> serialModel(const QStringList &, int, QString *)
{
    return QList<SerialStep>{
        SerialStep{SerialStep::Kind::Model, NetworkSettingsProtocol::BoardModel, {}}};
}

std::optional<QList<SerialStep>> serialFactory(const QStringList &, int, QString *)
{
    return QList<SerialStep>{
        SerialStep{SerialStep::Kind::Factory, NetworkSettingsProtocol::FactoryReset, {}}};
}

std::optional<QList<SerialStep>> serialRestart(const QStringList &, int waitMs, QString *)
{
    // Unlike the TCP step, a serial step has a separate wait field after its value, which stays
    // empty here.
    return QList<SerialStep>{
        SerialStep{SerialStep::Kind::Restart, NetworkSettingsProtocol::Restart, {}, waitMs}};
}

// Joins a row's text and its step function. Both parameter types depend on Step in a way the
// compiler cannot deduce from, so each call names it, as in row<TcpStep>.
template <typename Step> Verb<Step> row(VerbText text, decltype(Verb<Step>::steps) steps)
{
    Verb<Step> verb;
    // Fills only the VerbText base of the verb; the function pointer is set on its own below.
    static_cast<VerbText &>(verb) = std::move(text);
    verb.steps = steps;
    return verb;
}

} // namespace

const QList<Verb<TcpStep>> &tcpVerbs()
{
    // Built on the first call and kept for the life of the program, so callers may hold the
    // reference. The braces fill VerbText by position: the sixth value is waits, which is true for
    // restart alone, and the seventh is the completion function. Rows that stop earlier get the
    // defaults, false and null.
    static const QList<Verb<TcpStep>> verbs = {
        row<TcpStep>({QStringLiteral("get"), QStringLiteral("ADDRESS...|all"),
                      QStringLiteral("read parameters"), Takes::OneOrMore,
                      QStringLiteral("needs the addresses to read, or all."), false,
                      addressCandidates},
                     tcpGet),
        row<TcpStep>({QStringLiteral("set"), QStringLiteral("ADDRESS=VALUE..."),
                      QStringLiteral("write parameters, each one confirmed"), Takes::OneOrMore,
                      QStringLiteral("needs ADDRESS=VALUE."), false, addressValueCandidates},
                     tcpSet),
        row<TcpStep>({QStringLiteral("factory"),
                      {},
                      QStringLiteral("restore the factory parameters"),
                      Takes::None,
                      {}},
                     tcpFactory),
        row<TcpStep>({QStringLiteral("restart"),
                      {},
                      QStringLiteral("restart the board"),
                      Takes::None,
                      {},
                      true},
                     tcpRestart),
        row<TcpStep>({QStringLiteral("send"), QStringLiteral("TEXT"),
                      QStringLiteral("send one raw line, print what comes back"), Takes::One,
                      QStringLiteral("takes the line as one argument (quote it: send \"2;1;\").")},
                     tcpSend),
    };
    return verbs;
}

const QList<Verb<SerialStep>> &serialVerbs()
{
    // Same layout as the TCP table. Version and model exist only here, and there is no send, so a
    // raw line cannot be sent through this link's verbs.
    static const QList<Verb<SerialStep>> verbs = {
        row<SerialStep>({QStringLiteral("get"), QStringLiteral("CODE...|all"),
                         QStringLiteral("query network settings"), Takes::OneOrMore,
                         QStringLiteral("needs the settings to query, or all."), false,
                         codeCandidates},
                        serialGet),
        row<SerialStep>({QStringLiteral("set"), QStringLiteral("CODE=VALUE..."),
                         QStringLiteral("set network settings"), Takes::OneOrMore,
                         QStringLiteral("needs CODE=VALUE."), false, codeValueCandidates},
                        serialSet),
        row<SerialStep>({QStringLiteral("version"),
                         {},
                         QStringLiteral("ask for the firmware version"),
                         Takes::None,
                         {}},
                        serialVersion),
        row<SerialStep>({QStringLiteral("model"),
                         {},
                         QStringLiteral("ask for the board model"),
                         Takes::None,
                         {}},
                        serialModel),
        row<SerialStep>({QStringLiteral("factory"),
                         {},
                         QStringLiteral("restore the factory settings"),
                         Takes::None,
                         {}},
                        serialFactory),
        row<SerialStep>({QStringLiteral("restart"),
                         {},
                         QStringLiteral("restart the board"),
                         Takes::None,
                         {},
                         true},
                        serialRestart),
    };
    return verbs;
}

} // namespace BoardCtl
