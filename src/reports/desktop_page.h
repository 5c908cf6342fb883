#pragma once

#include <QPixmap>
#include <QWidget>
#include <array>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

QT_BEGIN_NAMESPACE
class QChartView;
QT_END_NAMESPACE

namespace store {
class Clock;
class Connection;
class Money;
class Query;
} // namespace store
namespace widgets {
class MessageService;
struct PageContext;
} // namespace widgets

namespace reports {

class LinkLabel;
class SignatureLabel;

// The desktop: assets, debts and net worth from the accounts, this and last
// month's income and expenditure, the five largest expenditure and income
// categories, and the user's signature line. Everything is read once, when the
// page is made; the main window makes a new page each time it is opened.
class DesktopPage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopPage)
public:
    DesktopPage(const widgets::PageContext &context, QWidget *parent = nullptr);
    ~DesktopPage() override;

    // What a figure too large for money shows instead of a number.
    static QString beyondRangeText();

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    // The fills take their queries opened; `read(i)` opens the i-th of them where the
    // page's reading of all at once failed (and does nothing where it did not).
    using Reader = std::function<void(size_t)>;
    void fillPage();
    void fillSignature();
    void fillAccountFigures(const store::Query &accounts, const std::function<void()> &read);
    // The month sums: income and expenditure of this month, then of the month before.
    void fillMonthFigures(const std::array<store::Query *, 4> &sums, const Reader &read);
    void fillRankings(const Reader &read);
    void showFigure(int index, const std::function<store::Money()> &figure);
    void openSignatureEditor();
    void closeSignatureEditor();
    void saveSignature();
    QLabel *figureLabel(int number, int left, int top, int width);
    void buildEditor();
    void placeReminders(QWidget *strip); // the frame's strip of due bill reminders, if any

    store::Connection &m_db;
    widgets::MessageService &m_messages;
    const store::Clock &m_clock;
    QPixmap m_background;

    store::Query *m_signatureQuery;
    store::Query *m_rankingQuery;       // the expenditure ranking
    store::Query *m_incomeRankingQuery; // the income ranking
    SignatureLabel *m_signatureLabel;
    LinkLabel *m_editLink;
    std::array<QLabel *, 9> m_figures {}; // named La1 .. La9
    bool m_figureBeyondRange = false;     // a figure was too large to show
    QChartView *m_expenditureRanking;
    QChartView *m_incomeRanking;
    QWidget *m_signatureEditor = nullptr;
    QLineEdit *m_signatureEdit = nullptr;
    QPushButton *m_cancelButton = nullptr;
    QPushButton *m_saveButton = nullptr;
};

} // namespace reports
