#include "entry_list.h"

#include "ledger_statements.h"
#include "store/query.h"
#include "widgets/data_grid.h"

namespace ledger {

using namespace Qt::StringLiterals;

EntryList::EntryList(store::Connection &db, widgets::MessageService &messages, QString classLetter,
                     QWidget *parent)
    : m_class(std::move(classLetter))
    , m_query(new store::Query(db, parent))
    , DBGridEh1(new widgets::DataGrid(messages, parent))
{
    m_query->setObjectName(u"ADOQuery1"_s);
    DBGridEh1->setObjectName(u"DBGridEh1"_s);
    DBGridEh1->setQuery(m_query);
    DBGridEh1->setReadOnly(true);
    DBGridEh1->setRowIndicator(true);
    DBGridEh1->setRowHeight(22);
    DBGridEh1->setFixedColor(widgets::colors::MoneyGreen);
    DBGridEh1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    DBGridEh1->setFooterColor(widgets::colors::FooterYellow);
    DBGridEh1->setFooterVisible(true);
    DBGridEh1->setRowNumbers(u"编号"_s);
}

void EntryList::LoadDayList(const QDate &day)
{
    statements::openOn(*m_query, statements::dayList(m_class, day));
    formatGrid();
}

void EntryList::search(const QString &text, const QDate &from, const QDate &to)
{
    // Replacing the statement drops the old rows first, so a refused search
    // leaves the list empty.
    m_query->close();
    if (!text.trimmed().isEmpty())
        statements::openOn(*m_query, statements::searchText(m_class, text, from, to));
    else
        statements::openOn(*m_query, statements::searchRange(m_class, from, to));
    formatGrid();
}

constexpr int others = 40 + 5 * 80;

void EntryList::fitNoteColumn()
{
    if (!m_query->isOpen())
        return;
    DBGridEh1->setColumnWidth(u"备注"_s, std::max(DBGridEh1->viewport()->width() - others, 80));
}

void EntryList::formatGrid()
{
    DBGridEh1->setDisplayFormat(u"金额"_s, widgets::DisplayFormat::Money);
    DBGridEh1->setDisplayFormat(u"时间"_s, widgets::DisplayFormat::Date);
    struct Width
    {
        const char16_t *field;
        int width;
    };
    for (const Width &w : {Width {u"编号", 40}, Width {u"时间", 80}, Width {u"项目", 80},
                           Width {u"收付款人", 80}, Width {u"金额", 80}, Width {u"账户", 80}})
        DBGridEh1->column(QString::fromUtf16(w.field)).width = w.width;
    DBGridEh1->column(u"备注"_s).width = std::max(DBGridEh1->viewport()->width() - others, 80);
    DBGridEh1->applyColumns();
    DBGridEh1->setFooterText(u"编号"_s, u"合计:"_s);
    DBGridEh1->setFooterSum(u"金额"_s, widgets::DisplayFormat::Money);
}

} // namespace ledger
