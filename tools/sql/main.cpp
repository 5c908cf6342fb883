// pelora-sql [--password-file FILE] FILE|URI STATEMENT [NAME=VALUE]...
// pelora-sql [--password-file FILE] FILE|URI --check-sums
// Runs one statement of the pages' dialect on a database file, or on the book on a
// family server that a postgresql:// URI names. Rows come out as a header line of
// column names and tab-separated lines; NULL prints as nothing.
// A book with its own password asks for it on the terminal, or reads it from the
// first line of the file named by --password-file. The server password comes from
// PGPASSWORD or ~/.pgpass, or is asked for on the terminal; never from the command line.
#include "accounts/account_totals.h"
#include "store/app_settings.h"
#include "store/book_key.h"
#include "store/connection.h"
#include "store/kept_sums.h"
#include "store/query.h"
#include "store/store_error.h"
#include "store/tool_main.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QTextStream>

namespace {

QString cell(const QVariant &v, store::FieldKind kind)
{
    if (!v.isValid() || v.isNull())
        return {};
    switch (v.typeId()) {
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QDateTime:
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    case QMetaType::Double:
        return store::Money::fromDouble(v.toDouble()).toPlainString();
    default:
        break;
    }
    QString text = v.toString();
    if (kind == store::FieldKind::Date && text.size() > 10)
        text = text.left(10);
    text.replace(u'\t', u' ').replace(u'\n', u' ');
    return text;
}

// The kept sums against a fresh count of the rows and the full rebuild of the account
// totals: "ok", or one line per difference and exit code 1. Changes nothing.
int checkSums(store::Connection &db, QTextStream &out)
{
    const QStringList differences
        = store::kept::differences(db) + accounts::accountTotalsDifferences(db);
    if (differences.isEmpty()) {
        out << "ok\n";
        return 0;
    }
    for (const QString &line : differences)
        out << line << '\n';
    return 1;
}

int run(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout), err(stderr);
    QStringList args = app.arguments();
    const QString passwordFile = store::takePasswordFileOption(args);
    if (args.size() < 3) {
        err << "usage: pelora-sql [--password-file FILE] FILE|URI STATEMENT [NAME=VALUE]...\n"
               "       pelora-sql [--password-file FILE] FILE|URI --check-sums\n"
               "  URI  postgresql://[user@]host[:port]/database; the password from PGPASSWORD\n"
               "       or ~/.pgpass, or asked for on the terminal\n";
        return 2;
    }
    try {
        const auto settings = store::AppSettings::load(store::AppSettings::defaultPath());
        auto db = store::openToolBook(args[1], settings.databasePassword, passwordFile);
        if (args[2] == QLatin1String("--check-sums"))
            return checkSums(*db, out);
        store::Query query(*db);
        query.setSql(args[2]);
        for (int i = 3; i < args.size(); ++i) {
            const qsizetype eq = args[i].indexOf(u'=');
            if (eq <= 0) {
                err << "parameter must be NAME=VALUE: " << args[i] << '\n';
                return 2;
            }
            query.setParameter(args[i].left(eq), args[i].mid(eq + 1));
        }
        // Statements without result columns run the same way and print nothing.
        query.open();
        if (query.fieldCount() == 0)
            return 0;
        QStringList header;
        for (int c = 0; c < query.fieldCount(); ++c)
            header << query.fieldInfo(c).name;
        out << header.join(u'\t') << '\n';
        for (int r = 0; r < query.recordCount(); ++r) {
            QStringList line;
            for (int c = 0; c < query.fieldCount(); ++c)
                line << cell(query.value(r, c), query.fieldInfo(c).kind);
            out << line.join(u'\t') << '\n';
        }
    } catch (const store::StoreError &e) {
        err << "pelora-sql: " << e.message() << '\n';
        if (!e.details().isEmpty() && e.details() != e.message())
            err << e.details() << '\n';
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    return store::runTool("pelora-sql", [&] { return run(argc, argv); });
}
