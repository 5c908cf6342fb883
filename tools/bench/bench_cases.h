#pragma once

#include "store/money.h"

#include <QDate>
#include <QStringList>
#include <functional>
#include <string>
#include <vector>

namespace store {
class Connection;
}

namespace bench {

// What one run produced, enough to tell whether both paths agree.
struct Outcome
{
    qint64 rows = 0;
    store::Money first;  // sum of the first money column (NULL counts 0)
    store::Money second; // sum of the second one, where there is one
};

// Equal row counts and sums equal to the cent: the engine's own total() adds
// doubles, which agree with the exact sums far below a cent.
bool sameOutcome(const Outcome &a, const Outcome &b);

struct Timed
{
    double ms = 0;
    Outcome outcome;
};

// One thing a page waits for, done twice: through the store as the pages do it
// and by hand-written SQL on the raw handle. Runs are numbered from 0 (warm-up).
struct Case
{
    QString name;
    double limitMs = 0;               // what our path may take on a million entries
    QStringList statements;           // the pages' texts, for translation cost and plans
    std::vector<std::string> handSql; // the hand-written engine SQL, for plans
    std::function<Timed(int run)> ours;
    std::function<Timed(int run)> hand;
    int roundTrips = 0; // on a family server; 0: one per statement
};

struct Context
{
    store::Connection &db;
    QString path;
    QString password;
    QDate today;
};

std::vector<Case> makeCases(const Context &context);

} // namespace bench
