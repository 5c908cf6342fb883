#include "entry_list.h"

#include "ledger_statements.h"
#include "store/query.h"
#include "widgets/data_grid.h"

namespace ledger {

using namespace Qt::StringLiterals;

namespace {

// Rows a searched list shows before the rest is read: screens of them, with margin.
constexpr int SearchWindow = 2000;

} // namespace

EntryList::EntryList(store::Connection &db, widgets::MessageService &messages,
                     store::EntryClass entryClass, QWidget *parent)
    : m_entryClass(entryClass)
    , m_query(new store::Query(db, parent))
    , m_grid(new widgets::DataGrid(messages, parent))
{
    m_query->setObjectName(u"ADOQuery1"_s);
    m_grid->setObjectName(u"DBGridEh1"_s);
    m_grid->setQuery(m_query);
    m_grid->setReadOnly(true);
    m_grid->setRowIndicator(true);
    m_grid->setRowHeight(22);
    m_grid->setFixedColor(widgets::colors::MoneyGreen);
    m_grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_grid->setFooterColor(widgets::colors::FooterYellow);
    m_grid->setFooterVisible(true);
    m_grid->setRowNumbers(u"编号"_s);
}

void EntryList::loadDay(const QDate &day)
{
    m_query->open(dayStatement(day));
    formatGrid();
}

store::Statement EntryList::dayStatement(const QDate &day)
{
    m_query->setReadWindow(0);
    return statements::dayList(m_entryClass, day);
}

void EntryList::search(const QString &text, const QDate &from, const QDate &to)
{
    // Replacing the statement drops the old rows first, so a refused search
    // leaves the list empty.
    m_query->close();
    // A year of entries is long: the grid shows its first rows while the rest is read.
    m_query->setReadWindow(SearchWindow);
    const bool withText = !text.trimmed().isEmpty();
    if (withText)
        m_query->open(statements::searchText(m_entryClass, text, from, to));
    else
        m_query->open(statements::searchRange(m_entryClass, from, to));
    formatGrid();
    // Until every row is in, the footer's sum is the whole list's, from the file.
    if (m_query->canFetchMore())
        m_grid->setFooterTotal(
            u"金额"_s,
            statements::searchTotal(m_query->connection(), m_entryClass, text, from, to));
}

// The width of every column but the note.
constexpr int OtherColumnsWidth = 40 + 5 * 80;

void EntryList::fitNoteColumn()
{
    if (!m_query->isOpen())
        return;
    m_grid->setColumnWidth(u"备注"_s,
                           std::max(m_grid->viewport()->width() - OtherColumnsWidth, 80));
}

void EntryList::formatGrid()
{
    m_grid->setDisplayFormat(u"金额"_s, widgets::DisplayFormat::Money);
    m_grid->setDisplayFormat(u"时间"_s, widgets::DisplayFormat::Date);
    struct Width
    {
        const char16_t *field;
        int width;
    };
    for (const Width &w : {Width {u"编号", 40}, Width {u"时间", 80}, Width {u"项目", 80},
                           Width {u"收付款人", 80}, Width {u"金额", 80}, Width {u"账户", 80}})
        m_grid->column(QString::fromUtf16(w.field)).width = w.width;
    m_grid->column(u"备注"_s).width = std::max(m_grid->viewport()->width() - OtherColumnsWidth, 80);
    m_grid->applyColumns();
    m_grid->setFooterText(u"编号"_s, u"合计:"_s);
    m_grid->setFooterSum(u"金额"_s, widgets::DisplayFormat::Money);
}

} // namespace ledger
