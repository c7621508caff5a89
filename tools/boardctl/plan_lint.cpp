/*
 * Compares the rows of a plan with one another in two passes, first by link and then by name, and
 * stops at the first clash. Each pass keeps a hash from a key to the index of the row that first
 * held it. The second pass may rewrite a name, so the plan is changed in place.
 */
#include "tools/boardctl/plan_lint.h"

#include "tools/boardctl/plain_text.h"

#include <QHash>

namespace BoardCtl {

namespace {

const QString SharedHint = QStringLiteral(" (give --allow-shared-links to run such rows one after "
                                          "another)");

bool refuse(QString *error, const QString &message)
{
    *error = message;
    return false;
}

} // namespace

QStringList linkKeys(const BoardPlan &board)
{
    QStringList keys;
    if (board.comNumber)
        keys << QStringLiteral("COM%1").arg(*board.comNumber);
    if (board.tcp)
        keys << QStringLiteral("tcp ") +
                    TcpTarget{board.tcp->host.toLower(), board.tcp->port}.text();
    return keys;
}

bool checkClashes(Plan &plan, bool allowSharedLinks, QString *error)
{
    if (!allowSharedLinks) {
        QHash<QString, qsizetype> users;
        users.reserve(plan.boards.size() * 2);
        for (qsizetype i = 0; i < plan.boards.size(); ++i) {
            const BoardPlan &board = plan.boards[i];
            // A row's own two keys cannot meet, as one starts with "COM" and the other with "tcp
            // ".
            for (const QString &key : linkKeys(board)) {
                const auto found = users.constFind(key);
                if (found == users.cend()) {
                    users.insert(key, i);
                    continue;
                }
                const BoardPlan &first = plan.boards[*found];
                // The TCP key holds the lowered host, so the message shows the address as the
                // later row has it.
                const QString link = key.startsWith(QStringLiteral("COM"))
                                         ? key
                                         : QStringLiteral("the TCP address ") + board.tcp->text();
                return refuse(error, filled(u"%1 and %2 both reach %3%4",
                                            {first.where, board.where, link, SharedHint}));
            }
        }
    }
    QHash<QString, qsizetype> names;
    names.reserve(plan.boards.size());
    for (qsizetype i = 0; i < plan.boards.size(); ++i) {
        BoardPlan &board = plan.boards[i];
        auto found = names.constFind(board.name);
        if (found != names.cend() && !board.nameGiven) {
            board.name = filled(u"%1 (%2)", {board.name, board.where});
            found = names.constFind(board.name);
        }
        if (found != names.cend())
            return refuse(error, filled(u"%1 and %2 both name the board \"%3\"",
                                        {plan.boards[*found].where, board.where, board.name}));
        names.insert(board.name, i);
    }
    return true;
}

} // namespace BoardCtl
