#include "pages.h"

#include "accounts/tf_zhanghu.h"
#include "accounts/tf_zhuanzhang.h"
#include "categories/category_page.h"
#include "ledger/shouru.h"
#include "ledger/zhichu.h"
#include "reports/tf_main.h"
#include "store/data_module.h"
#include "wannianli.h"

namespace shell {

QWidget *createPage(PageId page, const PageContext &c, QWidget *parent)
{
    switch (page) {
    case PageId::Desktop:
        return new reports::Tf_main(c.db, c.messages, c.clock, parent);
    case PageId::Calendar:
        return new calendar::Tf_wannianli(parent);
    case PageId::Expenditure:
        return new ledger::Tf_zhichu(c, parent);
    case PageId::Income:
        return new ledger::Tf_shouru(c, parent);
    case PageId::Accounts:
        return new accounts::Tf_zhanghu(c.db, c.messages, c.clock, parent);
    case PageId::Transfers:
        return new accounts::Tf_zhuanzhang(c.db, c.messages, c.clock, parent);
    case PageId::IncomeClasses:
        return new categories::TF_shouruleibie(c, parent);
    case PageId::ExpenseClasses:
        return new categories::TF_zhichuleibie(c, parent);
    default:
        // Pages this build does not have yet: the entry stays and opens nothing.
        return nullptr;
    }
}

} // namespace shell
