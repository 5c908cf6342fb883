/*
 * Holds the fixed tables of the main window's navigation: the page entries of the top and left
 * bars, the tops of the left bar's separator lines and the web links. Each table is a
 * function-local static, built once on the first call and returned by reference, so a caller may
 * keep the reference for as long as the program runs.
 */
#include "navigation.h"

namespace shell {

using Bar = NavEntry::Bar;
using Highlight = NavEntry::Highlight;

const std::vector<NavEntry> &navigationEntries()
{
    // Positions rise along each bar: top entries run 736 to 865 from the left, left entries 40 to
    // 424 from the top. Control names do not follow that order; Label16 at 137 comes before
    // Label12 at 176. Only the desktop and accounts entries set rebuildFirst, and only the first
    // three left entries highlight in red.
    static const std::vector<NavEntry> entries = {
        {"Label3", u"桌面", Bar::Top, 736, true, PageId::Desktop, Highlight::None},
        {"Label4", u"日记本", Bar::Top, 772, false, PageId::Diary, Highlight::None},
        {"Label5", u"万年历", Bar::Top, 818, false, PageId::Calendar, Highlight::None},
        {"Label6", u"打印\\导出", Bar::Top, 865, false, PageId::PrintExport, Highlight::None},
        {"Label9", u"支 出", Bar::Left, 40, false, PageId::Expenditure, Highlight::Red},
        {"Label10", u"收 入", Bar::Left, 70, false, PageId::Income, Highlight::Red},
        {"Label11", u"账 户", Bar::Left, 100, true, PageId::Accounts, Highlight::Red},
        {"Label16", u"帐 户 转 账", Bar::Left, 137, false, PageId::Transfers, Highlight::Bold},
        {"Label12", u"收 入 类 别", Bar::Left, 176, false, PageId::IncomeClasses, Highlight::Bold},
        {"Label13", u"支 出 类 别", Bar::Left, 200, false, PageId::ExpenseClasses, Highlight::Bold},
        {"Label15", u"借 入 管 理", Bar::Left, 238, false, PageId::Borrowed, Highlight::Bold},
        {"Label26", u"借 出 管 理", Bar::Left, 262, false, PageId::Lent, Highlight::Bold},
        {"Label18", u"流 水 报 表", Bar::Left, 300, false, PageId::Journal, Highlight::Bold},
        {"Label19", u"分 类 报 表", Bar::Left, 325, false, PageId::ClassReport, Highlight::Bold},
        {"Label20", u"人 员 报 表", Bar::Left, 349, false, PageId::MemberReport, Highlight::Bold},
        {"Label22", u"预 算 管 理", Bar::Left, 388, false, PageId::Budget, Highlight::Bold},
        {"Label24", u"系 统 设 置", Bar::Left, 424, false, PageId::Settings, Highlight::Bold},
    };
    return entries;
}

const std::vector<int> &separatorTops()
{
    // Each top falls in a gap between left-bar entries, splitting the bar into groups; for
    // example, 149 lies between the transfer entry at 137 and the income-class entry at 176, and
    // 403 lies between 388 and 424.
    static const std::vector<int> tops = {149, 213, 275, 363, 403};
    return tops;
}

QString separatorCaption()
{
    // Unlike the tables, a new string is built on each call from a count and a character.
    return QString(25, u'_');
}

const std::vector<WebLink> &webLinks()
{
    // The positions continue the bars: 927 lies to the right of the last top entry at 865, and 450
    // lies below the last left entry at 424. The paths start with a slash and carry no host.
    static const std::vector<WebLink> links = {
        {"Label28", u"帮助", Bar::Top, 927, "/newhelp.htm"},
        {"Label23", u"建 议 反 馈", Bar::Left, 450, "/help.htm"},
    };
    return links;
}

} // namespace shell
