// The simulator playing a production fixture (--fixture) for a test: its two links, and boards
// put in and taken out by lines on its standard input, each waited for until it is answered.
#pragma once

#include "tests/boardctl/fleet_process.h"

#include <QRegularExpression>

class FixtureProcess : public FleetProcess
{
public:
    explicit FixtureProcess(int comNumber, QStringList more = {})
        : FleetProcess(QStringList{QStringLiteral("--fixture"), QStringLiteral("--com"),
                                   QString::number(comNumber)} +
                       more)
    {
    }

    quint16 port()
    {
        return quint16(QRegularExpression(QStringLiteral("^Fixture listening on \\S+ port (\\d+)$"),
                                          QRegularExpression::MultilineOption)
                           .match(lines().join(u'\n'))
                           .captured(1)
                           .toUInt());
    }
    QString tcp() { return QStringLiteral("127.0.0.1:%1").arg(port()); }

    // "insert", "insert faulty", "insert N" or "remove": the number of the board the fixture
    // then says it put in or took out, or 0 when it said nothing of it in time.
    int act(const QString &line)
    {
        const qsizetype before = lines().size();
        process().write((line + u'\n').toUtf8());
        const QRegularExpression done(QStringLiteral("^Board (\\d+) (inserted|removed)$"));
        int number = 0;
        const bool answered = QTest::qWaitFor(
            [&] {
                const QStringList now = lines();
                for (qsizetype i = before - 1; i < now.size(); ++i) {
                    const auto match = done.match(now[i]);
                    if (i >= 0 && match.hasMatch()) {
                        number = match.captured(1).toInt();
                        return true;
                    }
                }
                return false;
            },
            10000);
        return answered ? number : 0;
    }
};
