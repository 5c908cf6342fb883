#include "engine.h"
#include "money.h"

#include <QDate>
#include <QString>
#include <cmath>
#include <cstring>

namespace store {
namespace {

__extension__ typedef __int128 Int128;

// sum() over money: every value is taken to four decimals and added as a scaled
// integer, so a sum of a million amounts is exact to the last 1/10 000.
struct ExactSum
{
    Int128 units;
    bool any;
    bool real;
};

// The engine's aggregate memory is aligned for 8 bytes only, less than a 128-bit
// integer needs: the sum is copied in and out of it, never used in place.
struct ExactSumSlot
{
    unsigned char bytes[sizeof(ExactSum)];
};

ExactSum loadSum(const ExactSumSlot *slot)
{
    ExactSum sum;
    std::memcpy(&sum, slot->bytes, sizeof sum);
    return sum;
}

void exactSumStep(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    // Fresh aggregate memory is zeroed: units 0, any and real false.
    auto *slot = static_cast<ExactSumSlot *>(sqlite3_aggregate_context(ctx, sizeof(ExactSumSlot)));
    if (!slot)
        return;
    ExactSum sum = loadSum(slot);
    ExactSum *acc = &sum;
    switch (sqlite3_value_numeric_type(argv[0])) {
    case SQLITE_INTEGER:
        acc->units += Int128(sqlite3_value_int64(argv[0])) * Money::Scale;
        acc->any = true;
        break;
    case SQLITE_FLOAT:
        acc->units += std::llround(sqlite3_value_double(argv[0]) * double(Money::Scale));
        acc->any = acc->real = true;
        break;
    case SQLITE_NULL:
        break;
    default: // text that is not a number counts as 0, as the engine's own sum does
        acc->any = acc->real = true;
        break;
    }
    std::memcpy(slot->bytes, &sum, sizeof sum);
}

void exactSumFinal(sqlite3_context *ctx)
{
    const auto *slot = static_cast<ExactSumSlot *>(sqlite3_aggregate_context(ctx, 0));
    if (!slot) {
        sqlite3_result_null(ctx);
        return;
    }
    const ExactSum sum = loadSum(slot);
    const ExactSum *acc = &sum;
    if (!acc->any) {
        sqlite3_result_null(ctx);
        return;
    }
    if (!acc->real && acc->units % Money::Scale == 0
        && acc->units / Money::Scale <= Int128(INT64_MAX)
        && acc->units / Money::Scale >= Int128(INT64_MIN)) {
        sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(acc->units / Money::Scale));
        return;
    }
    // The division is correctly rounded, so this is the double nearest the exact sum.
    sqlite3_result_double(ctx, double(acc->units) / double(Money::Scale));
}

// format(value, pattern) for the patterns substr() cannot serve: yyyy, mm, dd and
// their lower-case forms over ISO dates, plus a plain number for numeric values.
void jetFormat(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const QString value
        = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(argv[0])));
    if (argc < 2) {
        const QByteArray out = value.toUtf8();
        sqlite3_result_text(ctx, out.constData(), int(out.size()), SQLITE_TRANSIENT);
        return;
    }
    const QString pattern
        = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(argv[1])));
    const QDate date = QDate::fromString(value.left(10), QStringLiteral("yyyy-MM-dd"));
    QString out;
    if (date.isValid()) {
        QString p = pattern;
        p.replace(QStringLiteral("mm"), QStringLiteral("MM"), Qt::CaseInsensitive);
        p.replace(QStringLiteral("YYYY"), QStringLiteral("yyyy"));
        p.replace(QStringLiteral("DD"), QStringLiteral("dd"));
        out = date.toString(p);
    } else {
        out = value;
    }
    const QByteArray bytes = out.toUtf8();
    sqlite3_result_text(ctx, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
}

} // namespace

void registerFunctions(sqlite3 *db)
{
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    sqlite3_create_function_v2(db, "sum", 1, flags, nullptr, nullptr, exactSumStep, exactSumFinal,
                               nullptr);
    sqlite3_create_function_v2(db, "jet_format", 1, flags, nullptr, jetFormat, nullptr, nullptr,
                               nullptr);
    sqlite3_create_function_v2(db, "jet_format", 2, flags, nullptr, jetFormat, nullptr, nullptr,
                               nullptr);
}

} // namespace store
