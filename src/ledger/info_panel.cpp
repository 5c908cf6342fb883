/*
 * Reads and shows the figures of the information panel beside the entry editor. A PanelReading
 * pairs its statements with a function that turns the opened queries into InfoValues;
 * budgetReading and monthReading build the two kinds. PanelQueries makes one query per statement
 * and appends each with its statement to a caller's list of reads, so a page can open them
 * together with its other reads. values() is meant to be read only after that list has been
 * opened. readPanel does all of this for a panel on its own, and InfoPanel::display copies the
 * resulting texts into fixed labels.
 */
#include "info_panel.h"

#include "ledger_statements.h"
#include "store/figures.h"
#include "store/query.h"
#include "store/statements.h"
#include "widgets/formats.h"

#include <QLabel>

namespace ledger {

using namespace Qt::StringLiterals;

namespace {

// Formats both sums and their difference; for example 500 and 320 give 500, 320 and 180, and a
// second sum larger than the first gives a negative third line.
InfoValues lines(store::Money first, store::Money second)
{
    using widgets::formats::general;
    InfoValues v;
    v.first = general(first);
    v.second = general(second);
    v.third = general(first - second);
    return v;
}

} // namespace

PanelReading budgetReading(qint64 topId, const QDate &day)
{
    namespace figures = store::figures;
    return {
        {statements::categoryName(topId), store::statements::budgetOf(topId),
         store::statements::spendingOf(topId, figures::monthStart(day), figures::monthEnd(day))},
        [](const std::vector<const store::Query *> &opened) {
            // The function indexes by the order of the statements above: 0 the name, 1 the budget,
            // 2 the month's spending.
            const store::Query &name = *opened[0];
            InfoValues v = lines(figures::firstSum(*opened[1]), figures::firstSum(*opened[2]));
            v.hasTitle = true;
            // A top id with no row gives an empty title instead of reading a field that is not
            // there.
            v.title = name.isEmpty() ? QString() : name.field(0).asString();
            return v;
        }};
}

PanelReading monthReading(store::EntryClass entryClass, const QDate &day)
{
    namespace figures = store::figures;
    // The month before January is December of the year before.
    const QDate last = day.addMonths(-1);
    // The first sum runs from the month's start up to day itself; the second covers the whole
    // previous month, and opened[0] and opened[1] follow that order.
    return {{store::statements::classSum(entryClass, figures::monthStart(day), day),
             store::statements::classSum(entryClass, figures::monthStart(last),
                                         figures::monthEnd(last))},
            [](const std::vector<const store::Query *> &opened) {
                return lines(figures::firstSum(*opened[0]), figures::firstSum(*opened[1]));
            }};
}

InfoValues readPanel(store::Connection &db, const PanelReading &reading)
{
    PanelQueries::Reads reads;
    // The queries must stay alive while reads is opened, since reads holds only raw pointers into
    // them.
    const PanelQueries queries(db, reading, reads);
    store::Query::openTogether(reads);
    return queries.values();
}

PanelQueries::PanelQueries(store::Connection &db, const PanelReading &reading, Reads &reads)
    : m_values(reading.values)
{
    // Queries and reads are added in step, so the position of each query matches the position of
    // its statement.
    for (const store::Statement &statement : reading.statements) {
        m_queries.push_back(std::make_unique<store::Query>(db));
        reads.emplace_back(m_queries.back().get(), statement);
    }
}

PanelQueries::~PanelQueries() = default;

InfoValues PanelQueries::values() const
{
    std::vector<const store::Query *> opened;
    // Pointers go in statement order because the values function looks its queries up by position.
    for (const std::unique_ptr<store::Query> &query : m_queries)
        opened.push_back(query.get());
    return m_values(opened);
}

InfoPanel::InfoPanel(QWidget *parent)
    : QGroupBox(u"预算信息"_s, parent)
    , m_title(new QLabel(this))
    , m_firstCaption(new QLabel(u"本月预算金额"_s, this))
    , m_first(new QLabel(u"0"_s, this))
    , m_secondCaption(new QLabel(u"实际金额"_s, this))
    , m_second(new QLabel(u"0"_s, this))
    , m_third(new QLabel(u"0"_s, this))
{
    setObjectName(u"GroupBox3"_s);
    setFixedSize(193, 193);
    m_title->setObjectName(u"Label9"_s);
    m_first->setObjectName(u"Label11"_s);
    m_second->setObjectName(u"Label13"_s);
    m_third->setObjectName(u"Label15"_s);
    // The title takes the group box's own font, made bold.
    QFont bold = font();
    bold.setBold(true);
    m_title->setFont(bold);
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setStyleSheet(u"color: #800000;"_s);
    m_title->setGeometry(8, 26, 177, 20);

    auto *minus = new QLabel(u"－"_s, this);
    auto *rule = new QLabel(u"－－－－－－－－－－－－"_s, this);
    auto *thirdCaption = new QLabel(u"金额"_s, this);
    const int captionX = 10, valueX = 92, valueW = 91;
    m_firstCaption->setGeometry(captionX, 60, 82, 20);
    m_first->setGeometry(valueX, 60, valueW, 20);
    minus->setGeometry(captionX, 86, 20, 20);
    m_secondCaption->setGeometry(captionX, 112, 82, 20);
    m_second->setGeometry(valueX, 112, valueW, 20);
    rule->setGeometry(captionX, 136, 175, 16);
    thirdCaption->setGeometry(captionX, 158, 82, 20);
    m_third->setGeometry(valueX, 158, valueW, 20);
    for (QLabel *value : {m_first, m_second, m_third})
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    thirdCaption->setStyleSheet(u"color: red;"_s);
    m_third->setStyleSheet(u"color: red;"_s);
}

void InfoPanel::setCaptions(const QString &panel, const QString &title, const QString &first,
                            const QString &second)
{
    setTitle(panel);
    m_title->setText(title);
    m_firstCaption->setText(first);
    m_secondCaption->setText(second);
}

void InfoPanel::display(const InfoValues &values)
{
    // Without a title, whatever caption setCaptions gave the title label stays in place.
    if (values.hasTitle)
        m_title->setText(values.title);
    m_first->setText(values.first);
    m_second->setText(values.second);
    m_third->setText(values.third);
}

QString InfoPanel::titleText() const
{
    return m_title->text();
}

QString InfoPanel::firstText() const
{
    return m_first->text();
}

QString InfoPanel::secondText() const
{
    return m_second->text();
}

QString InfoPanel::thirdText() const
{
    return m_third->text();
}

} // namespace ledger
