#pragma once

#include <QString>

namespace shell {

// Every page the main window can host.
enum class PageId {
    Desktop,        // Tf_main
    Diary,          // Tf_rijiben
    Calendar,       // Tf_wannianli
    PrintExport,    // Tf_dayin
    Expenditure,    // Tf_zhichu
    Income,         // Tf_shouru
    Accounts,       // Tf_zhanghu
    Transfers,      // Tf_zhuanzhang
    IncomeClasses,  // TF_shouruleibie
    ExpenseClasses, // TF_zhichuleibie
    Borrowed,       // Tf_jieru
    Lent,           // Tf_jiechu
    Journal,        // Tf_liushuibaobiao
    ClassReport,    // Tf_fenleibaobiao
    MemberReport,   // Tf_renyuanbaobiao
    Budget,         // Tf_yushuan
    Settings,       // Tf_system
};

// The first page from the start-page code of the settings row: 2 income,
// 3 expenditure, 4 calendar, 5 diary; any other whole number, and any text that
// is not a whole number, the desktop.
PageId startPageFor(const QString &code);

} // namespace shell
