/*
 * Maps a page id to a newly made page widget for the frame's content panel.
 */
#include "pages.h"

#include "accounts/accounts_page.h"
#include "accounts/transfers_page.h"
#include "budget/budget_page.h"
#include "calendar/calendar_page.h"
#include "categories/category_page.h"
#include "diary/diary_page.h"
#include "ledger/expenditure_page.h"
#include "ledger/income_page.h"
#include "loans/loan_register.h"
#include "printing/print_export_page.h"
#include "reports/category_report_page.h"
#include "reports/desktop_page.h"
#include "reports/journal_report_page.h"
#include "reports/member_report_page.h"
#include "settings/settings_page.h"
#include "store/data_module.h"

namespace shell {

// The new widget is handed to parent as its Qt child, so deleting the parent deletes the page;
// with a null parent the caller owns it.
QWidget *createPage(PageId page, const PageContext &c, QWidget *parent)
{
    // Each case builds its page from the page context and the parent, except the calendar, which
    // gets the parent alone.
    switch (page) {
    case PageId::Desktop:
        return new reports::DesktopPage(c, parent);
    case PageId::Calendar:
        return new calendar::CalendarPage(parent);
    case PageId::Expenditure:
        return new ledger::ExpenditurePage(c, parent);
    case PageId::Income:
        return new ledger::IncomePage(c, parent);
    case PageId::Accounts:
        return new accounts::AccountsPage(c, parent);
    case PageId::Transfers:
        return new accounts::TransfersPage(c, parent);
    case PageId::IncomeClasses:
        return new categories::IncomeCategoriesPage(c, parent);
    case PageId::ExpenseClasses:
        return new categories::ExpenditureCategoriesPage(c, parent);
    case PageId::PrintExport:
        return new printing::PrintExportPage(c, parent);
    case PageId::Budget:
        return new budget::BudgetPage(c, parent);
    case PageId::Diary:
        return new diary::DiaryPage(c, parent);
    case PageId::Borrowed:
        // Borrowed and lent money use two separate register classes, each built from the same
        // context.
        return new loans::BorrowedRegister(c, parent);
    case PageId::Lent:
        return new loans::LentRegister(c, parent);
    case PageId::Journal:
        return new reports::JournalReportPage(c, parent);
    case PageId::ClassReport:
        return new reports::CategoryReportPage(c, parent);
    case PageId::MemberReport:
        return new reports::MemberReportPage(c, parent);
    case PageId::Settings:
        return new settings::SettingsPage(c, parent);
    default:
        // Pages this build does not have yet: the entry stays and opens nothing.
        return nullptr;
    }
}

} // namespace shell
