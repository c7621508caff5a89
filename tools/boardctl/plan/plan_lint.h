// What a plan's rows say of one another: two rows with one board name, or on one COM port or TCP
// address, are refused naming both, since the second row would undo the first on the one board;
// unless shared links are allowed, when the rows on one link run one after another. A row named
// by its link alone then takes its place in the plan into its name, so every name stays one
// board's.
//
// A TCP address is compared as the client connects to it: an address in any form the client
// takes ("127.000.000.001", "127.1", "::ffff:127.0.0.1") as the address it stands for, and a
// host name as the addresses it resolves to, looked up once, before anything is sent. Only rows
// whose port another row shares are looked up: no other row can reach the same board. Two rows
// whose addresses have one in common reach one board. A name that does not resolve is compared
// by itself, in any case (its rows fail to connect anyway). A COM port is compared by the device
// it opens, every symbolic link resolved: two override links to one adapter are one link.
#pragma once

#include "tools/boardctl/plan/provision_plan.h"

#include <QHash>
#include <QStringList>

namespace BoardCtl {

bool checkClashes(Plan &plan, bool allowSharedLinks, QString *error);

// Two rows that would give two boards one local IP address (li) or one MAC address (mc),
// compared as the board reads them ("10.0.0.021" is 10.0.0.21, "40-d8-55-..." is 40:D8:55:...):
// refused naming both lines, since both boards would end with it.
bool checkSharedAddresses(const Plan &plan, QString *error);

// The links a row holds while it runs, as keys ("COM5", "tcp 127.0.0.1:2051"): rows with a key
// in common never run at the same time. The host names checkClashes resolved are taken as it
// resolved them.
QStringList linkKeys(const Plan &plan, const BoardPlan &board);

// The addresses a host stands for, as keys compare them; a name is looked up through the
// resolved names (and left as itself, lower case, when it is not among them).
QStringList hostKeys(const QString &host, const QHash<QString, QStringList> &resolved);

} // namespace BoardCtl
