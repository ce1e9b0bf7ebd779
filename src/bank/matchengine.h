#pragma once

#include <QList>
#include <QtGlobal>

// Pairs statement rows with journal rows by amount and date. Pure: works on
// day numbers and fen so that a year of a busy account takes well under a
// second.
namespace MatchEngine {

struct Item {
    qint64 day = 0; // day number of the date
    qint64 fen = 0; // signed amount
};

struct Pair {
    int statement = -1;
    QList<int> journal; // one, or several for a statement row covering them
};

struct Offer {
    int statement = -1;
    QList<int> candidates; // journal rows it could be; the user decides
};

struct Result {
    QList<Pair> pairs;
    QList<Offer> offers;
};

// Rows are the unmatched ones. A pair is ticked only when it is the only
// choice on both sides: first among rows of the same day, then one day
// apart, and so on up to the tolerance. A statement row left over whose
// amount is the sum of two to four journal rows of one sign inside the
// tolerance is ticked when exactly one such set exists. What is left with
// candidates is offered.
Result run(const QList<Item> &statement, const QList<Item> &journal, int toleranceDays);

// Largest number of journal rows looked at for one-to-many sets.
inline constexpr int ManyCandidatesLimit = 16;
inline constexpr int ManyMaxSize = 4;
} // namespace MatchEngine
