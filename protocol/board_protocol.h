// The board command protocol: the parameters by logical address, the text of every message
// a client sends, and the reading of a parameter reply.
//
// A message is decimal fields, each followed by ";". Type 1 writes a parameter, type 2 reads one
// (and is the reply that carries its value), type 3 is a board command. Every message leaves
// followed by a single CR.
//
// The parameter table is the one place a parameter is described: the console builds its pages,
// radio groups, buttons, enable sets, tab order and reply dispatch from it, and the board
// simulator keeps its values by it. A new parameter is one row here (on a new page, with the
// page's entry in pages()).
#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

#include <optional>
#include <span>

namespace BoardProtocol {

inline constexpr QChar MessageEnd = u'\r';

struct Parameter
{
    int address;
    QString caption;   // the radio group's caption, blanks at both ends included
    QStringList items; // item index = parameter value
    int columns;       // how the radio group lays its items out
    int page;          // index into pages()
    int row;           // 0 for a page's upper row, 1 for its lower one
    int factoryValue;  // what a board fresh from the factory holds
};

struct Page
{
    QString caption;
};

// The console's pages, in tab order.
std::span<const Page> pages();

// In the order of the console's pages, each page's upper row first: "Parâmetros" (52, 53), then
// "Saída 1" to "Saída 4" (relay n, then its LED logic 20 + n).
std::span<const Parameter> parameters();
const Parameter *parameterAt(int address);

// Relays are the parameters whose value is an output's state; a restart or a factory reset moves
// them.
bool isRelay(int address);
inline constexpr int PowerOnStateAddress = 52;
inline constexpr int AcknowledgeAddress = 53;

QString writeRequest(int address, int value);
// "2;ADDRESS;", the regular form every address answers to.
QString readRequest(int address);
QString restoreFactoryParameters();
QString restartBoard();

struct ParameterReply
{
    int address;
    int value;
};

// Reads the leading fields of one received block. Not a parameter reply (a type other than 2):
// no value. A field that does not convert throws Failure naming that field. Whatever follows the
// value's ";" is not looked at.
std::optional<ParameterReply> readReply(const QString &block);

// The selection a reply's value makes in a group of itemCount items: below -1 counts as -1 (no
// item selected), at or past the end as the last item.
int selectionFor(int value, int itemCount);

} // namespace BoardProtocol
