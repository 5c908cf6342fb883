#pragma once

#include "store/class_letter.h"

#include "store/statement.h"

#include <QDate>
#include <QGroupBox>
#include <QString>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QLabel;

namespace store {
class Connection;
class Query;
} // namespace store

namespace ledger {

// The four texts of the information panel beside the editor.
struct InfoValues
{
    bool hasTitle = false; // the income panel keeps its fixed title
    QString title;
    QString first;
    QString second;
    QString third; // first minus second
};

// A panel's figures: the statements they are read by, and the values made of the
// queries opened on them (in that order). A page can so read them with its other
// figures at once.
struct PanelReading
{
    std::vector<store::Statement> statements;
    std::function<InfoValues(const std::vector<const store::Query *> &opened)> values;
};

// Expenditure: the month's budget of a top category against the month's spending
// under it, for the month of `day`. Missing values count as 0.
PanelReading budgetReading(qint64 topId, const QDate &day);
// Income: this month up to `day` against the whole month before.
PanelReading monthReading(store::EntryClass entryClass, const QDate &day);
// Reads a panel's figures on their own (at once: one round trip to a family server).
InfoValues readPanel(store::Connection &db, const PanelReading &reading);

// The queries of a panel's figures, added to the reads a page opens together; its
// values once they are open.
class PanelQueries
{
public:
    using Reads = std::vector<std::pair<store::Query *, store::Statement>>;
    PanelQueries(store::Connection &db, const PanelReading &reading, Reads &reads);
    ~PanelQueries();
    InfoValues values() const;

private:
    std::function<InfoValues(const std::vector<const store::Query *> &)> m_values;
    std::vector<std::unique_ptr<store::Query>> m_queries;
};

// The panel: a bold maroon title, two caption/value lines, a ruled line and the red
// difference.
class InfoPanel final : public QGroupBox
{
    Q_OBJECT
public:
    explicit InfoPanel(QWidget *parent = nullptr);

    // The income page's own captions.
    void setCaptions(const QString &panel, const QString &title, const QString &first,
                     const QString &second);
    void display(const InfoValues &values);

    QString titleText() const;
    QString firstText() const;
    QString secondText() const;
    QString thirdText() const;

private:
    QLabel *m_title;
    QLabel *m_firstCaption;
    QLabel *m_first;
    QLabel *m_secondCaption;
    QLabel *m_second;
    QLabel *m_third;
};

} // namespace ledger
