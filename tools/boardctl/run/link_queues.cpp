#include "tools/boardctl/run/link_queues.h"

#include "tools/boardctl/plan/plan_lint.h"

#include <algorithm>
#include <tuple>
#include <vector>

namespace BoardCtl {

namespace {

struct Entry
{
    size_t hash;
    int entry;
    bool operator<(const Entry &other) const
    {
        return std::tie(hash, entry) < std::tie(other.hash, other.entry);
    }
};

} // namespace

LinkQueues::LinkQueues(const Plan &plan, const QList<bool> &toRun)
{
    const qsizetype rows = plan.boards.size();
    firstEntry_.reserve(rows + 1);
    std::vector<Entry> entries;
    entries.reserve(size_t(rows));
    for (qsizetype i = 0; i < rows; ++i) {
        firstEntry_ << int(rowOf_.size());
        if (!toRun.value(i, true))
            continue;
        for (const QString &key : linkKeys(plan, plan.boards[i])) {
            entries.push_back({qHash(key, 0), int(rowOf_.size())});
            rowOf_ << int(i);
        }
    }
    firstEntry_ << int(rowOf_.size());
    rowOf_.squeeze();
    // Entries sorted by their key's hash, and in the plan's order within one: a link's entries
    // then come together, in the order its rows run. Texts are compared only where hashes meet.
    std::sort(entries.begin(), entries.end());
    const auto keyOf = [&](int entry) {
        const int row = rowOf_[entry];
        return linkKeys(plan, plan.boards[row])[entry - firstEntry_[row]];
    };
    linkOf_.fill(-1, rowOf_.size());
    next_.fill(-1, rowOf_.size());
    for (size_t start = 0; start < entries.size();) {
        size_t end = start + 1;
        while (end < entries.size() && entries[end].hash == entries[start].hash)
            ++end;
        // The links of this hash: their text and the last entry queued on each.
        QList<std::pair<QString, int>> links;
        for (size_t e = start; e < end; ++e) {
            const int entry = entries[e].entry;
            const QString key = end - start > 1 ? keyOf(entry) : QString();
            auto found = std::find_if(links.begin(), links.end(),
                                      [&](const auto &link) { return link.first == key; });
            if (found == links.end()) {
                linkOf_[entry] = int(head_.size());
                head_ << entry;
                links.append({key, entry});
                continue;
            }
            linkOf_[entry] = linkOf_[found->second];
            next_[found->second] = entry;
            found->second = entry;
        }
        start = end;
    }
}

bool LinkQueues::heads(int row) const
{
    for (int entry = firstEntry_[row]; entry < firstEntry_[row + 1]; ++entry) {
        if (head_[linkOf_[entry]] != entry)
            return false;
    }
    return true;
}

QList<int> LinkQueues::release(int row)
{
    QList<int> heads;
    for (int entry = firstEntry_[row]; entry < firstEntry_[row + 1]; ++entry) {
        const int next = next_[entry];
        head_[linkOf_[entry]] = next;
        if (next >= 0)
            heads << rowOf_[next];
    }
    return heads;
}

} // namespace BoardCtl
