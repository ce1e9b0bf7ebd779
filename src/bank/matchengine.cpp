/*
 * Implements MatchEngine::run as three passes over indexes into the statement and journal lists.
 * Each side is bucketed by exact fen and sorted by day, so the rows inside a day window come from
 * a binary search and a short scan. The first pass widens the window from 0 days to the tolerance
 * and pairs rows that are each other's only live candidate. The second looks for a single set of
 * journal rows summing to a leftover statement row. The third offers every remaining same-amount
 * candidate. The sAlive and jAlive vectors mark rows used by earlier passes.
 */
#include "bank/matchengine.h"

#include <QHash>
#include <algorithm>
#include <vector>

namespace {

// Rows of one amount, ordered by day.
struct Bucket {
    std::vector<int> rows;
};

using Buckets = QHash<qint64, Bucket>;

// Sorting by day, then by index, is what makes the lower_bound searches valid; rows with the same
// day keep their input order.
Buckets bucketise(const QList<MatchEngine::Item> &items)
{
    Buckets b;
    for (int i = 0; i < items.size(); ++i)
        b[items[i].fen].rows.push_back(i);
    for (auto it = b.begin(); it != b.end(); ++it)
        std::sort(it->rows.begin(), it->rows.end(), [&](int x, int y) {
            return items[x].day != items[y].day ? items[x].day < items[y].day : x < y;
        });
    return b;
}

// The one live row of `other` within d days of `item`: its index, -1 for
// none, -2 for more than one.
int onlyCandidate(const MatchEngine::Item &item, const QList<MatchEngine::Item> &other,
                  const Buckets &buckets, const std::vector<char> &alive, qint64 d)
{
    const auto it = buckets.constFind(item.fen);
    if (it == buckets.constEnd())
        return -1;
    const std::vector<int> &rows = it->rows;
    // The search starts at the first row dated no earlier than item.day - d. For day 100 and d 2,
    // the scan covers days 98 to 102.
    auto first = std::lower_bound(rows.begin(), rows.end(), item.day - d,
                                  [&](int r, qint64 day) { return other[r].day < day; });
    int found = -1;
    for (auto p = first; p != rows.end() && other[*p].day <= item.day + d; ++p) {
        // Used rows are skipped without ending the scan, so a later live row can still be the only
        // one.
        if (!alive[*p])
            continue;
        if (found >= 0)
            return -2;
        found = *p;
    }
    return found;
}

QList<int> candidatesOf(const MatchEngine::Item &item, const QList<MatchEngine::Item> &other,
                        const Buckets &buckets, const std::vector<char> &alive, qint64 d)
{
    QList<int> out;
    const auto it = buckets.constFind(item.fen);
    if (it == buckets.constEnd())
        return out;
    const std::vector<int> &rows = it->rows;
    auto first = std::lower_bound(rows.begin(), rows.end(), item.day - d,
                                  [&](int r, qint64 day) { return other[r].day < day; });
    for (auto p = first; p != rows.end() && other[*p].day <= item.day + d; ++p)
        if (alive[*p])
            out << *p;
    return out;
}

// Sets of 2..ManyMaxSize rows summing to target; stops after the second.
void findSets(const QList<int> &cands, const QList<MatchEngine::Item> &journal, qint64 target, int start,
              int size, qint64 sum, QList<int> &current, QList<QList<int>> &found)
{
    // Two sets already mean the answer is ambiguous, so searching on is pointless.
    if (found.size() > 1)
        return;
    // A set that hits the target is recorded and not extended, so its supersets are never tried.
    if (size >= 2 && sum == target) {
        found << current;
        return;
    }
    if (size == MatchEngine::ManyMaxSize)
        return;
    for (int i = start; i < cands.size() && found.size() <= 1; ++i) {
        current << cands[i];
        findSets(cands, journal, target, i + 1, size + 1, sum + journal[cands[i]].fen, current, found);
        current.removeLast();
    }
}

} // namespace

MatchEngine::Result MatchEngine::run(const QList<Item> &statement, const QList<Item> &journal,
                                     int toleranceDays)
{
    Result result;
    // A negative tolerance is treated as zero.
    const qint64 tol = qMax(0, toleranceDays);
    const Buckets journalByAmount = bucketise(journal);
    const Buckets statementByAmount = bucketise(statement);
    std::vector<char> sAlive(statement.size(), 1), jAlive(journal.size(), 1);

    // Example: one statement row of 50.00 and two live journal rows of 50.00 on the same day give
    // -2 and no pair. The statement row is then left for the later passes.
    for (qint64 d = 0; d <= tol; ++d) {
        for (int s = 0; s < statement.size(); ++s) {
            if (!sAlive[s])
                continue;
            const int j = onlyCandidate(statement[s], journal, journalByAmount, jAlive, d);
            if (j < 0)
                continue;
            // The check is mutual: the journal row must also see this statement row as its only
            // live candidate within d.
            if (onlyCandidate(journal[j], statement, statementByAmount, sAlive, d) != s)
                continue;
            result.pairs << Pair{s, {j}};
            sAlive[s] = 0;
            jAlive[j] = 0;
        }
    }

    // One statement row for several vouchers: the journal rows by day.
    std::vector<int> byDay(journal.size());
    for (int i = 0; i < journal.size(); ++i)
        byDay[i] = i;
    // Sorting all journal rows by day lets one lower_bound find a window of any amount.
    std::sort(byDay.begin(), byDay.end(), [&](int x, int y) { return journal[x].day < journal[y].day; });
    for (int s = 0; s < statement.size(); ++s) {
        if (!sAlive[s])
            continue;
        const Item &item = statement[s];
        // The same day is tried first and then the full tolerance; with a tolerance of 0, the same
        // window is searched twice.
        for (qint64 d : {qint64(0), tol}) {
            QList<int> cands;
            auto first = std::lower_bound(byDay.begin(), byDay.end(), item.day - d,
                                          [&](int r, qint64 day) { return journal[r].day < day; });
            bool tooMany = false;
            for (auto p = first; p != byDay.end() && journal[*p].day <= item.day + d; ++p) {
                const Item &j = journal[*p];
                // Only rows of the same sign and strictly smaller size can be part of a sum of two
                // or more.
                if (!jAlive[*p] || (j.fen > 0) != (item.fen > 0) || qAbs(j.fen) >= qAbs(item.fen))
                    continue;
                // More than ManyCandidatesLimit rows in the window skips it, which keeps the
                // subset search bounded.
                if (cands.size() == ManyCandidatesLimit) {
                    tooMany = true;
                    break;
                }
                cands << *p;
            }
            if (tooMany || cands.size() < 2)
                continue;
            QList<int> current;
            QList<QList<int>> found;
            findSets(cands, journal, item.fen, 0, 0, 0, current, found);
            // Only a unique set is ticked. Two sets leave the statement row unticked and, through
            // the break, also stop the wider window.
            if (found.size() == 1) {
                result.pairs << Pair{s, found.first()};
                sAlive[s] = 0;
                for (int j : found.first())
                    jAlive[j] = 0;
            }
            if (!found.isEmpty())
                break; // several sets on the same day: the wider window cannot help
        }
    }

    for (int s = 0; s < statement.size(); ++s) {
        if (!sAlive[s])
            continue;
        // Offers list only journal rows of exactly the same amount, so a row needing a sum gets no
        // offer unless such a row exists.
        const QList<int> c = candidatesOf(statement[s], journal, journalByAmount, jAlive, tol);
        if (!c.isEmpty())
            result.offers << Offer{s, c};
    }
    return result;
}
