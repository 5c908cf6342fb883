#pragma once

#include <QString>

namespace shell {

// Every page the main window can host.
enum class PageId {
    Desktop,
    Diary,
    Calendar,
    PrintExport,
    Expenditure,
    Income,
    Accounts,
    Transfers,
    IncomeClasses,
    ExpenseClasses,
    Borrowed,
    Lent,
    Journal,
    ClassReport,
    MemberReport,
    Budget,
    Settings,
};

// The first page from the start-page code of the settings row: 2 income,
// 3 expenditure, 4 calendar, 5 diary; any other whole number, and any text that
// is not a whole number, the desktop.
PageId startPageFor(const QString &code);

} // namespace shell
