#include "tools/boardctl/plan/plan_lint.h"

#include "serial/com_ports.h"
#include "tools/boardctl/cli/plain_text.h"

#include <QHostAddress>
#include <QHostInfo>
#include <QRegularExpression>

#include <algorithm>
#include <utility>
#include <vector>

namespace BoardCtl {

namespace {

const QString SharedHint = QStringLiteral(" (give --allow-shared-links to run such rows one after "
                                          "another)");

bool refuse(QString *error, const QString &message)
{
    *error = message;
    return false;
}

// An address as the client's socket takes it, in one spelling: an IPv4 address mapped into
// IPv6 is the IPv4 address it carries.
std::optional<QString> literalAddress(const QString &host)
{
    QHostAddress address;
    if (!address.setAddress(host))
        return std::nullopt;
    bool mapped = false;
    const quint32 ipv4 = address.toIPv4Address(&mapped);
    return mapped ? QHostAddress(ipv4).toString() : address.toString();
}

QString endpoint(const QString &address, int port)
{
    return QStringLiteral("tcp ") + TcpTarget{address, port}.text();
}

// Each row's key: an index into the plan and which of its keys it is; they are sorted by a hash
// of the key, so that a plan of a million rows is compared without a table of all its texts.
struct KeyEntry
{
    size_t hash;
    qsizetype row;
    int key;
    bool operator<(const KeyEntry &other) const
    {
        return std::tie(hash, row, key) < std::tie(other.hash, other.row, other.key);
    }
};

// The first pair of rows (in the plan's order of the later one) with a key in common: the row
// that came first with it, the later row and which of its keys it was.
struct Clash
{
    qsizetype first = -1;
    qsizetype second = -1;
    int key = -1;
};

template <typename KeysOf> Clash firstClash(qsizetype rows, KeysOf keysOf)
{
    std::vector<KeyEntry> entries;
    entries.reserve(size_t(rows));
    for (qsizetype i = 0; i < rows; ++i) {
        const QStringList keys = keysOf(i);
        for (int k = 0; k < keys.size(); ++k)
            entries.push_back({qHash(keys[k], 0), i, k});
    }
    std::sort(entries.begin(), entries.end());
    Clash clash;
    for (size_t start = 0; start < entries.size();) {
        size_t end = start + 1;
        while (end < entries.size() && entries[end].hash == entries[start].hash)
            ++end;
        // A group is almost always one key; texts are compared only within one.
        for (size_t b = start + 1; b < end; ++b) {
            const QString later = keysOf(entries[b].row)[entries[b].key];
            for (size_t a = start; a < b; ++a) {
                if (entries[a].row == entries[b].row ||
                    keysOf(entries[a].row)[entries[a].key] != later)
                    continue;
                const bool earlier = clash.second < 0 || entries[b].row < clash.second ||
                                     (entries[b].row == clash.second && entries[b].key < clash.key);
                if (earlier)
                    clash = {entries[a].row, entries[b].row, entries[b].key};
                break;
            }
        }
        start = end;
    }
    return clash;
}

// Looks up the names of the rows whose port another row shares, each name once.
QHash<QString, QStringList> resolveSharedPorts(const Plan &plan)
{
    QHash<int, int> ports;
    for (const BoardPlan &board : plan.boards) {
        if (const auto tcp = board.tcp())
            ++ports[tcp->port];
    }
    QHash<QString, QStringList> resolved;
    for (const BoardPlan &board : plan.boards) {
        const auto tcp = board.tcp();
        if (!tcp || ports.value(tcp->port) < 2 || literalAddress(tcp->host))
            continue;
        const QString name = tcp->host.toLower();
        if (resolved.contains(name))
            continue;
        QStringList addresses;
        const QHostInfo info = QHostInfo::fromName(name);
        for (const QHostAddress &address : info.addresses()) {
            const QString text = *literalAddress(address.toString());
            if (!addresses.contains(text))
                addresses << text;
        }
        resolved.insert(name, addresses);
    }
    return resolved;
}

// The COM numbers that open one device under two names (two override links to one adapter or
// pseudo-terminal), by the device they open; a number alone on its device is left out, so it
// keeps its own key. Each number is looked up once.
QHash<int, QString> resolveSharedComDevices(const Plan &plan)
{
    QHash<int, QString> devices;
    QHash<QString, int> numbersOn;
    for (const BoardPlan &board : plan.boards) {
        const auto com = board.comNumber();
        if (!com || devices.contains(*com))
            continue;
        const QString device = ComPorts::openPath(*com);
        devices.insert(*com, device);
        if (!device.isEmpty())
            ++numbersOn[device];
    }
    for (auto it = devices.begin(); it != devices.end();) {
        if (it->isEmpty() || numbersOn.value(*it) < 2)
            it = devices.erase(it);
        else
            ++it;
    }
    return devices;
}

// The address a row gives its board, in one spelling: "li 10.0.0.21", "mc 40:D8:55:10:40:00".
QStringList addressKeys(const BoardPlan &board)
{
    QStringList keys;
    for (const SettingValue &setting : board.row().settings) {
        if (setting.code == QStringLiteral("LI")) {
            QStringList parts;
            for (const QString &part : setting.value.split(u'.'))
                parts << QString::number(part.toInt());
            keys << QStringLiteral("li ") + parts.join(u'.');
        } else if (setting.code == QStringLiteral("MC")) {
            QString hex = setting.value.toUpper();
            hex.remove(QRegularExpression(QStringLiteral("[^0-9A-F]")));
            QStringList pairs;
            for (qsizetype i = 0; i < hex.size(); i += 2)
                pairs << hex.mid(i, 2);
            keys << QStringLiteral("mc ") + pairs.join(u':');
        }
    }
    return keys;
}

// "COM5", or when another number opens its device too, "device /dev/pts/3".
QString comKey(const Plan &plan, int com)
{
    const QString device = plan.sharedComDevices.value(com);
    return device.isEmpty() ? QStringLiteral("COM%1").arg(com) : QStringLiteral("device ") + device;
}

} // namespace

QStringList hostKeys(const QString &host, const QHash<QString, QStringList> &resolved)
{
    if (const auto literal = literalAddress(host))
        return {*literal};
    const QString name = host.toLower();
    const QStringList addresses = resolved.value(name);
    return addresses.isEmpty() ? QStringList{name} : addresses;
}

QStringList linkKeys(const Plan &plan, const BoardPlan &board)
{
    QStringList keys;
    if (const auto com = board.comNumber())
        keys << comKey(plan, *com);
    if (const auto tcp = board.tcp()) {
        for (const QString &address : hostKeys(tcp->host, plan.resolvedHosts))
            keys << endpoint(address, tcp->port);
    }
    return keys;
}

bool checkSharedAddresses(const Plan &plan, QString *error)
{
    const Clash clash =
        firstClash(plan.boards.size(), [&](qsizetype i) { return addressKeys(plan.boards[i]); });
    if (clash.second < 0)
        return true;
    const QString key = addressKeys(plan.boards[clash.second])[clash.key];
    return refuse(error, filled(u"%1 and %2 both give %3 %4: two boards would end with one "
                                u"address (give --allow-shared-addresses if that is meant)",
                                {plan.boards[clash.first].where(),
                                 plan.boards[clash.second].where(), key.left(2), key.mid(3)}));
}

bool checkClashes(Plan &plan, bool allowSharedLinks, QString *error)
{
    plan.resolvedHosts = resolveSharedPorts(plan);
    plan.sharedComDevices = resolveSharedComDevices(plan);
    const qsizetype rows = plan.boards.size();
    if (!allowSharedLinks) {
        const Clash clash =
            firstClash(rows, [&](qsizetype i) { return linkKeys(plan, plan.boards[i]); });
        if (clash.second >= 0) {
            const BoardPlan &first = plan.boards[clash.first];
            const BoardPlan &board = plan.boards[clash.second];
            const QString key = linkKeys(plan, board)[clash.key];
            QString link = key;
            const int com = board.comNumber().value_or(0);
            if (key.startsWith(QStringLiteral("device ")) && com != first.comNumber()) {
                link = filled(u"COM%1 (written COM%2 on %3; both are %4)",
                              {QString::number(com), QString::number(*first.comNumber()),
                               first.where(), escapedText(key.mid(7))});
            } else if (key.startsWith(QStringLiteral("device "))) {
                link = QStringLiteral("COM%1").arg(com);
            } else if (!key.startsWith(QStringLiteral("COM"))) {
                const QString written = board.tcp()->text(), before = first.tcp()->text();
                link = QStringLiteral("the TCP address ") + written;
                if (written.compare(before, Qt::CaseInsensitive) != 0) {
                    const QString address = key.mid(4);
                    link += filled(u" (written %1 on %2", {before, first.where()});
                    if (address.compare(written, Qt::CaseInsensitive) != 0 &&
                        address.compare(before, Qt::CaseInsensitive) != 0)
                        link += filled(u"; both are %1", {address});
                    link += u')';
                }
            }
            return refuse(error, filled(u"%1 and %2 both reach %3%4",
                                        {first.where(), board.where(), link, SharedHint}));
        }
    }
    // Names as they look: "é" composed and decomposed are one name. A row's look is made each
    // time it is wanted rather than held for every row, which cost a plan of a million rows
    // 90 MB at its peak.
    const auto lookOf = [&](qsizetype i) {
        return plan.boards[i].name().normalized(QString::NormalizationForm_C);
    };
    // A row named by its link gives way to an earlier row of the same name.
    std::vector<std::pair<size_t, qsizetype>> names;
    names.reserve(size_t(rows));
    for (qsizetype i = 0; i < rows; ++i)
        names.emplace_back(qHash(lookOf(i), 0), i);
    std::sort(names.begin(), names.end());
    QList<qsizetype> renamed;
    for (size_t start = 0; start < names.size();) {
        size_t end = start + 1;
        while (end < names.size() && names[end].first == names[start].first)
            ++end;
        for (size_t b = start + 1; b < end; ++b) {
            const BoardPlan &board = plan.boards[names[b].second];
            if (board.nameGiven())
                continue;
            const QString look = lookOf(names[b].second);
            for (size_t a = start; a < b; ++a) {
                if (lookOf(names[a].second) == look) {
                    renamed << names[b].second;
                    break;
                }
            }
        }
        start = end;
    }
    for (qsizetype i : std::as_const(renamed)) {
        BoardPlan &board = plan.boards[i];
        board.rename(filled(u"%1 (%2)", {board.name(), board.where()}));
    }
    const Clash clash = firstClash(rows, [&](qsizetype i) { return QStringList{lookOf(i)}; });
    if (clash.second >= 0)
        return refuse(error,
                      filled(u"%1 and %2 both name the board \"%3\"",
                             {plan.boards[clash.first].where(), plan.boards[clash.second].where(),
                              plan.boards[clash.second].name()}));
    return true;
}

} // namespace BoardCtl
