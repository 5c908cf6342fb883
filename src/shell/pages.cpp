#include "pages.h"

#include "accounts/tf_zhanghu.h"
#include "accounts/tf_zhuanzhang.h"
#include "budget/tf_yushuan.h"
#include "calendar/wannianli.h"
#include "categories/category_page.h"
#include "diary/tf_rijiben.h"
#include "ledger/shouru.h"
#include "ledger/zhichu.h"
#include "loans/loan_register.h"
#include "printing/tf_dayin.h"
#include "reports/tf_fenleibaobiao.h"
#include "reports/tf_liushuibaobiao.h"
#include "reports/tf_main.h"
#include "reports/tf_renyuanbaobiao.h"
#include "settings/tf_system.h"
#include "store/data_module.h"

namespace shell {

QWidget *createPage(PageId page, const PageContext &c, QWidget *parent)
{
    switch (page) {
    case PageId::Desktop:
        return new reports::Tf_main(c, parent);
    case PageId::Calendar:
        return new calendar::Tf_wannianli(parent);
    case PageId::Expenditure:
        return new ledger::Tf_zhichu(c, parent);
    case PageId::Income:
        return new ledger::Tf_shouru(c, parent);
    case PageId::Accounts:
        return new accounts::Tf_zhanghu(c, parent);
    case PageId::Transfers:
        return new accounts::Tf_zhuanzhang(c, parent);
    case PageId::IncomeClasses:
        return new categories::TF_shouruleibie(c, parent);
    case PageId::ExpenseClasses:
        return new categories::TF_zhichuleibie(c, parent);
    case PageId::PrintExport:
        return new printing::Tf_dayin(c, parent);
    case PageId::Budget:
        return new budget::Tf_yushuan(c, parent);
    case PageId::Diary:
        return new diary::Tf_rijiben(c, parent);
    case PageId::Borrowed:
        return new loans::Tf_jieru(c, parent);
    case PageId::Lent:
        return new loans::Tf_jiechu(c, parent);
    case PageId::Journal:
        return new reports::Tf_liushuibaobiao(c, parent);
    case PageId::ClassReport:
        return new reports::Tf_fenleibaobiao(c, parent);
    case PageId::MemberReport:
        return new reports::Tf_renyuanbaobiao(c, parent);
    case PageId::Settings:
        return new settings::Tf_system(c, parent);
    default:
        // Pages this build does not have yet: the entry stays and opens nothing.
        return nullptr;
    }
}

} // namespace shell
