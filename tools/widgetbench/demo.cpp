/*
 * Builds a three-tab window over an open connection: a spending list whose grid reads the entry
 * query for a date range, an editable transfer grid whose account columns are looked up from the
 * account table, and a chart tab drawn from two summary queries. Every query is created with the
 * page as its parent, so it lives as long as the grids and charts that read it and is deleted with
 * the page. The widgets made without a parent are adopted by the page when they are added to its
 * layouts.
 */
#include "demo.h"

#include "sample_data.h"
#include "store/query.h"
#include "widgets/charts.h"
#include "widgets/data_grid.h"
#include "widgets/lookup_combo.h"
#include "widgets/message_service.h"

#include <QChartView>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

using widgets::DisplayFormat;

QWidget *makeDemoPage(store::Connection &db, widgets::MessageService &messages)
{
    auto *page = new QWidget;
    page->setWindowTitle(QStringLiteral("Pelora家庭记账本"));
    auto *tabs = new QTabWidget(page);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(tabs);

    // -- entry list ---------------------------------------------------------------
    auto *listTab = new QWidget;
    auto *listLayout = new QVBoxLayout(listTab);
    auto *bar = new QHBoxLayout;
    auto *member = new widgets::LookupComboBox;
    member->setObjectName(QStringLiteral("member"));
    // The lookup box takes id as the key and Sys_name as the shown text from every row of s_user,
    // and selectRow(0) shows the first member.
    auto *members = new store::Query(db, page);
    members->setSql(QStringLiteral("select * from s_user"));
    members->open();
    member->setSource(members, QStringLiteral("id"), QStringLiteral("Sys_name"));
    member->selectRow(0);
    // With the end box on today this spans ten days, because between in the entry query includes
    // both ends.
    auto *from = new QDateEdit(QDate::currentDate().addDays(-9));
    from->setObjectName(QStringLiteral("from"));
    auto *to = new QDateEdit(QDate::currentDate());
    for (QDateEdit *d : {from, to}) {
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setCalendarPopup(true);
    }
    bar->addWidget(new QPushButton(QStringLiteral("增加")));
    bar->addWidget(new QPushButton(QStringLiteral("删除")));
    bar->addWidget(new QPushButton(QStringLiteral("保存")));
    bar->addSpacing(16);
    bar->addWidget(new QLabel(QStringLiteral("付款人：")));
    bar->addWidget(member);
    bar->addStretch();
    bar->addWidget(new QLabel(QStringLiteral("从")));
    bar->addWidget(from);
    bar->addWidget(new QLabel(QStringLiteral("到")));
    bar->addWidget(to);
    bar->addWidget(new QPushButton(QStringLiteral("查询")));
    listLayout->addLayout(bar);

    auto *entries = new store::Query(db, page);
    entries->setSql(entryListSql());
    // The two dates are read once, when the page is built, so later changes in the date boxes do
    // not reach this query.
    entries->setParameter(QStringLiteral("t1"), from->date());
    entries->setParameter(QStringLiteral("t2"), to->date());
    entries->open();
    auto *grid = new widgets::DataGrid(messages);
    grid->setObjectName(QStringLiteral("DBGridEh1"));
    grid->setQuery(entries);
    grid->setRowNumbers(QStringLiteral("编号"));
    grid->setDisplayFormat(QStringLiteral("金额"), DisplayFormat::Money);
    // 编号 gets width 40 and the other five listed columns 80; 备注 is set on its own to 320 below.
    for (const char16_t *name : {u"编号", u"时间", u"项目", u"收付款人", u"金额", u"账户"})
        grid->setColumnWidth(QString::fromUtf16(name),
                             name == std::u16string_view(u"编号") ? 40 : 80);
    grid->setColumnWidth(QStringLiteral("备注"), 320);
    grid->setFixedColor(widgets::colors::MoneyGreen);
    grid->setFooterVisible(true);
    grid->setFooterText(QStringLiteral("编号"), QStringLiteral("合计:"));
    grid->setFooterSum(QStringLiteral("金额"));
    grid->setReadOnly(true);
    grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Makes the third row (index 2) current, so the shown list has a marked row.
    entries->setCurrentRow(2);
    listLayout->addWidget(grid);
    tabs->addTab(listTab, QStringLiteral("支出明细"));

    // -- transfers: lookup and date columns, editable -----------------------------
    auto *transferTab = new QWidget;
    auto *transferLayout = new QVBoxLayout(transferTab);
    transferLayout->addWidget(new QLabel(QStringLiteral("注意：前四项为必填项目。")));
    auto *accounts = new store::Query(db, page);
    // Column 1 of this query, renamed 账户, is the name that both lookup columns show and that the
    // loop below writes.
    accounts->setSql(QStringLiteral("select id,z_name as 账户 from z_zhanghu"));
    accounts->open();
    auto *transfers = new store::Query(db, page);
    transfers->setSql(QStringLiteral("select id,zh1,zh2,zdate as 转账时间,zXmoney as 转账金额,"
                                     "other as 备注 from s_zhanghistory"));
    transfers->open();
    auto *tgrid = new widgets::DataGrid(messages);
    tgrid->setObjectName(QStringLiteral("transfers"));
    tgrid->setQuery(transfers);
    tgrid->addLookupColumn(QStringLiteral("转出账户"), QStringLiteral("zh1"), accounts,
                           QStringLiteral("id"), QStringLiteral("账户"));
    tgrid->addLookupColumn(QStringLiteral("转入账户"), QStringLiteral("zh2"), accounts,
                           QStringLiteral("id"), QStringLiteral("账户"));
    // The key columns stay in the query for the lookups to read, but are not shown.
    for (const char *hidden : {"id", "zh1", "zh2"})
        tgrid->setColumnHidden(QString::fromLatin1(hidden));
    tgrid->setFitToWidth(true);
    // Appends three rows dated today, yesterday and the day before, with 500, 1000 and 1500 as
    // amounts. The accounts go round the first three names: 0 to 1, 1 to 2, then 2 to 0, so the
    // account query needs at least three rows.
    for (int i = 0; i < 3; ++i) {
        transfers->append();
        transfers->setFieldValue(QStringLiteral("转账时间"), QDate::currentDate().addDays(-i));
        transfers->setFieldValue(QStringLiteral("转出账户"), accounts->value(i % 3, 1));
        transfers->setFieldValue(QStringLiteral("转入账户"), accounts->value((i + 1) % 3, 1));
        transfers->setFieldValue(QStringLiteral("转账金额"), 500.0 * (i + 1));
    }
    transfers->setCurrentRow(1);
    // Row 1 is the second appended row; the grid's cursor is put on it to match the query's
    // current row.
    tgrid->setCurrentIndex(tgrid->model()->index(1, 4));

    transferLayout->addWidget(tgrid);
    // The layout's parent widget is transferTab.
    tabs->addTab(transferLayout->parentWidget(), QStringLiteral("账户转账"));

    // -- charts --------------------------------------------------------------------
    auto *chartTab = new QWidget;
    auto *chartLayout = new QHBoxLayout(chartTab);
    auto *days = new store::Query(db, page);
    // Totals of spending (f_class 'Z') per date for the seven most recent dates, newest first; the
    // bar labels come from s_date in MM-dd form.
    days->setSql(QStringLiteral("select top 7 sum(s_jine) as aaa ,s_date from s_z_all where "
                                "f_class ='Z' group by s_date order by s_date desc"));
    days->open();
    widgets::charts::BarStyle style;
    style.gradient = true;
    style.labelFormat = QStringLiteral("MM-dd");
    style.labelAngle = -90; // narrow slots: upright labels would be cut short
    style.title = QStringLiteral("最近七次金额变化");
    chartLayout->addWidget(widgets::charts::makeView(widgets::charts::verticalBars(
        *days, QStringLiteral("s_date"), QStringLiteral("aaa"), style)));
    auto *top = new store::Query(db, page);
    // The five categories with the largest spending total, largest first; this one query feeds
    // both the horizontal bars and the pie.
    top->setSql(QStringLiteral("select top 5  f_name as xxname,sum(s_jine) as jine  from s_z_all "
                               "where f_class='Z' group  by f_name order by sum(s_jine) desc"));
    top->open();
    widgets::charts::BarStyle ranking;
    ranking.title = QStringLiteral("消费类别排行榜");
    chartLayout->addWidget(widgets::charts::makeView(widgets::charts::horizontalBars(
        *top, QStringLiteral("xxname"), QStringLiteral("jine"), ranking)));
    chartLayout->addWidget(widgets::charts::makeView(
        widgets::charts::pie(*top, QStringLiteral("xxname"), QStringLiteral("jine"),
                             {QStringLiteral("支出分布"), true})));
    tabs->addTab(chartTab, QStringLiteral("图表分析"));

    page->resize(966, 560);
    return page;
}
