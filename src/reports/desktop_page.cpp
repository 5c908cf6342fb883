#include "desktop_page.h"

#include "desktop_picture.h"
#include "desktop_statements.h"
#include "link_label.h"
#include "ranking_chart.h"
#include "report_grid.h"

#include "store/class_letter.h"
#include "store/clock.h"
#include "store/figures.h"
#include "store/money.h"
#include "store/query.h"
#include "store/statements.h"
#include "widgets/charts.h"
#include "widgets/formats.h"
#include "widgets/guard.h"
#include "widgets/page_context.h"

#include <QChart>
#include <QChartView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <optional>

namespace reports {
namespace {

// A figure as the desktop writes it: a plain number, no grouping, no currency sign.
QString figureText(const store::Money &amount)
{
    return widgets::formats::general(amount);
}

QFont figureFont()
{
    QFont f(QStringLiteral("黑体"));
    f.setPixelSize(14);
    f.setBold(true);
    return f;
}

} // namespace

// The signature line: a text too long for the line ends in "…", and the whole
// text is then the tooltip. text() keeps the whole text.
class SignatureLabel final : public QLabel
{
public:
    using QLabel::QLabel;

    void setSignature(const QString &text)
    {
        setText(text);
        updateTip();
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QLabel::resizeEvent(event);
        updateTip();
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const QRect r = contentsRect();
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(r, int(alignment()),
                   QFontMetrics(font()).elidedText(text(), Qt::ElideRight, r.width()));
    }

private:
    void updateTip()
    {
        const bool fits = QFontMetrics(font()).horizontalAdvance(text()) <= contentsRect().width();
        setToolTip(fits ? QString() : text());
    }
};

DesktopPage::DesktopPage(const widgets::PageContext &context, QWidget *parent)
    : QWidget(parent)
    , m_db(context.db)
    , m_messages(context.messages)
    , m_clock(context.clock)
    , m_background(desktop_picture::background())
    , m_signatureQuery(new store::Query(m_db, this))
    , m_rankingQuery(new store::Query(m_db, this))
    , m_incomeRankingQuery(new store::Query(m_db, this))
    , m_signatureLabel(new SignatureLabel(this))
    , m_editLink(new LinkLabel(QStringLiteral("编辑"), this))
    , m_expenditureRanking(widgets::charts::makeView(new QChart, this))
    , m_incomeRanking(widgets::charts::makeView(new QChart, this))
{
    setObjectName(QStringLiteral("f_main"));
    m_signatureQuery->setObjectName(QStringLiteral("ADOQuery1"));
    m_rankingQuery->setObjectName(QStringLiteral("ADOQuery4"));
    resize(desktop_picture::PageSize);
    setMinimumSize(desktop_picture::PageSize);

    m_signatureLabel->setObjectName(QStringLiteral("Label2"));
    // The signature is shown as typed, even where it looks like markup.
    m_signatureLabel->setTextFormat(Qt::PlainText);
    m_signatureLabel->setGeometry(16, 14, 697, 18);
    m_editLink->setObjectName(QStringLiteral("Label1"));
    m_editLink->setGeometry(738, 14, 28, 18);

    figureLabel(1, 293, 96, 160);
    figureLabel(2, 293, 153, 160);
    figureLabel(3, 293, 215, 160);
    figureLabel(4, 293, 283, 160);
    figureLabel(5, 293, 340, 160);
    figureLabel(6, 251, 404, 125);
    figureLabel(7, 251, 453, 125);
    figureLabel(8, 619, 407, 140);
    figureLabel(9, 619, 452, 140);

    m_expenditureRanking->setObjectName(QStringLiteral("Chart1"));
    m_expenditureRanking->setGeometry(473, 60, 295, 142);
    m_incomeRanking->setObjectName(QStringLiteral("Chart2"));
    m_incomeRanking->setGeometry(472, 234, 295, 130);

    buildEditor();
    placeReminders(context.shell.createReminderStrip(this));

    widgets::connectGuarded(m_editLink, &LinkLabel::clicked, this, m_messages,
                            [this] { openSignatureEditor(); });
    widgets::connectGuarded(m_cancelButton, &QPushButton::clicked, this, m_messages,
                            [this] { closeSignatureEditor(); });
    widgets::connectGuarded(m_saveButton, &QPushButton::clicked, this, m_messages,
                            [this] { saveSignature(); });

    // A failing reading leaves the figures as they were.
    widgets::runGuarded(m_messages, [this] { fillPage(); });
}

DesktopPage::~DesktopPage() = default;

// Due bill reminders stand above the figures, in the right part of the signature line,
// which gives them its room (a cut signature shows whole in its tooltip).
void DesktopPage::placeReminders(QWidget *strip)
{
    if (!strip)
        return;
    strip->setGeometry(300, 11, 432, 24);
    m_signatureLabel->setGeometry(16, 14, 278, 18);
    strip->stackUnder(m_signatureEditor); // the signature editor opens over it
}

QLabel *DesktopPage::figureLabel(int number, int left, int top, int width)
{
    auto *label = new QLabel(this);
    label->setObjectName(QStringLiteral("La") + QString::number(number));
    label->setGeometry(left, top, width, desktop_picture::FigureHeight);
    label->setFont(figureFont());
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, QColor(0, 128, 0));
    label->setPalette(pal);
    label->setAutoFillBackground(false);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_figures[size_t(number - 1)] = label;
    return label;
}

void DesktopPage::buildEditor()
{
    m_signatureEditor = new QWidget(this);
    m_signatureEditor->setObjectName(QStringLiteral("Panel1"));
    m_signatureEditor->setGeometry(QRect(QPoint(7, 8), desktop_picture::EditorSize));
    auto *strip = new QLabel(m_signatureEditor);
    strip->setPixmap(desktop_picture::editorStrip());
    strip->setGeometry(QRect(QPoint(0, 0), desktop_picture::EditorSize));

    m_signatureEdit = new QLineEdit(m_signatureEditor);
    m_signatureEdit->setObjectName(QStringLiteral("Edit6"));
    m_signatureEdit->setGeometry(22, 46, 560, 26);
    m_cancelButton = new QPushButton(QStringLiteral("取消"), m_signatureEditor);
    m_cancelButton->setObjectName(QStringLiteral("Button52"));
    m_cancelButton->setGeometry(598, 46, 70, 26);
    m_saveButton = new QPushButton(QStringLiteral("确定"), m_signatureEditor);
    m_saveButton->setObjectName(QStringLiteral("Button57"));
    m_saveButton->setGeometry(674, 46, 70, 26);
    m_saveButton->setDefault(true);
    m_signatureEditor->hide();
}

void DesktopPage::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(0xe6, 0xef, 0xf8));
    p.drawPixmap(0, 0, m_background);
}

void DesktopPage::fillPage()
{
    m_figureBeyondRange = false;
    const QDate today = m_clock.today();
    // In January the month before is December of the year before.
    const QDate lastMonth = today.addMonths(-1);
    using store::figures::monthEnd;
    using store::figures::monthStart;
    const auto monthSum = [](store::EntryClass entryClass, const QDate &day) {
        return store::statements::classSum(entryClass, monthStart(day), monthEnd(day));
    };
    store::Query accounts(m_db), thisIncome(m_db), thisExpenditure(m_db), lastIncome(m_db),
        lastExpenditure(m_db);
    const std::vector<std::pair<store::Query *, store::Statement>> reads = {
        {m_signatureQuery, desktop_sql::selectSignature()},
        {&accounts, store::statements::accountSums()},
        {&thisIncome, monthSum(store::EntryClass::Income, today)},
        {&thisExpenditure, monthSum(store::EntryClass::Expenditure, today)},
        {&lastIncome, monthSum(store::EntryClass::Income, lastMonth)},
        {&lastExpenditure, monthSum(store::EntryClass::Expenditure, lastMonth)},
        {m_rankingQuery, desktop_sql::topExpenditure()},
        {m_incomeRankingQuery, desktop_sql::topIncome()},
    };
    // Everything the page shows is read at once: one round trip to a family server.
    // Should that fail, each is read again where it is shown: a failing reading then
    // ends the filling there, what came before stays shown, and a sum too large for
    // money reads "超出范围" in its own figure only.
    bool together = true;
    try {
        store::Query::openTogether(reads);
    } catch (const store::StoreError &) {
        together = false;
    }
    const auto read = [&](size_t i) {
        if (!together)
            reads[i].first->open(reads[i].second);
    };
    read(0);
    fillSignature();
    fillAccountFigures(accounts, [&] { read(1); });
    fillMonthFigures({&thisIncome, &thisExpenditure, &lastIncome, &lastExpenditure},
                     [&](size_t i) { read(2 + i); });
    fillRankings([&](size_t i) { read(6 + i); });
    if (m_figureBeyondRange)
        m_messages.error(store::MoneyOverflow::text());
}

QString DesktopPage::beyondRangeText()
{
    return QStringLiteral("超出范围");
}

// A figure too large for money reads "超出范围" instead of a wrong number; the
// page says why once it has filled its figures.
void DesktopPage::showFigure(int index, const std::function<store::Money()> &figure)
{
    QString text;
    try {
        text = figureText(figure());
    } catch (const store::MoneyOverflow &) {
        text = beyondRangeText();
        m_figureBeyondRange = true;
    }
    m_figures[size_t(index)]->setText(text);
}

void DesktopPage::fillSignature()
{
    const QString text = m_signatureQuery->isEmpty()
        ? QString()
        : m_signatureQuery->fieldByName(QStringLiteral("daytxt")).asString();
    m_signatureLabel->setSignature(text);
    m_signatureEdit->setText(text);
}

void DesktopPage::fillAccountFigures(const store::Query &accounts,
                                     const std::function<void()> &read)
{
    // Without accounts the sums are empty: the figures then read 0.
    std::optional<store::figures::AccountSums> known;
    const auto sums = [&]() -> const store::figures::AccountSums & {
        if (!known) {
            read();
            known = store::figures::accountSumsOf(accounts);
        }
        return *known;
    };
    showFigure(0, [&] { return sums().balance; });
    showFigure(1, [&] { return sums().lent; });
    showFigure(2, [&] { return sums().balance + sums().lent; });
    showFigure(3, [&] { return sums().borrowed; });
    showFigure(4, [&] { return sums().balance + sums().lent - sums().borrowed; });
}

void DesktopPage::fillMonthFigures(const std::array<store::Query *, 4> &sums, const Reader &read)
{
    // A month without entries reads 0, like any other sum of nothing.
    for (size_t i = 0; i < sums.size(); ++i) {
        showFigure(int(5 + i), [&] {
            read(i);
            return store::figures::firstSum(*sums[i]);
        });
    }
}

void DesktopPage::fillRankings(const Reader &read)
{
    struct Ranking
    {
        QChartView *view;
        store::Query *query;
        QColor color;
    };
    const Ranking rankings[] = {
        {m_expenditureRanking, m_rankingQuery, widgets::colors::SkyBlue},
        {m_incomeRanking, m_incomeRankingQuery, widgets::colors::MoneyGreen},
    };
    for (size_t i = 0; i < std::size(rankings); ++i) {
        const Ranking &r = rankings[i];
        widgets::charts::setChart(r.view, new QChart);
        read(i);
        // A sum too large for money leaves its chart empty rather than drawn wrong.
        try {
            checkAmounts(*r.query, {QStringLiteral("jine")});
        } catch (const store::MoneyOverflow &) {
            m_figureBeyondRange = true;
            continue;
        }
        widgets::charts::setChart(
            r.view,
            rankingChart(*r.query, QStringLiteral("xxname"), QStringLiteral("jine"), r.color));
    }
}

void DesktopPage::openSignatureEditor()
{
    m_signatureEditor->show();
    m_signatureEditor->raise();
    m_signatureEdit->setFocus();
}

// Esc closes the signature editor as its "取消" does.
void DesktopPage::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && !m_signatureEditor->isHidden()) {
        closeSignatureEditor();
        return;
    }
    QWidget::keyPressEvent(event);
}

void DesktopPage::closeSignatureEditor()
{
    m_signatureEditor->hide();
}

void DesktopPage::saveSignature()
{
    m_signatureEditor->hide();
    const QString text = m_signatureEdit->text();
    m_db.exec(desktop_sql::updateSignature(text));
    m_signatureLabel->setSignature(text);
}

} // namespace reports
