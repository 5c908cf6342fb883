#include "desktop_page.h"

#include "desktop_picture.h"
#include "desktop_statements.h"
#include "link_label.h"
#include "ranking_chart.h"

#include "store/clock.h"
#include "store/figures.h"
#include "store/query.h"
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
    , ADOQuery1(new store::Query(m_db, this))
    , ADOQuery4(new store::Query(m_db, this))
    , Label2(new SignatureLabel(this))
    , Label1(new LinkLabel(QStringLiteral("编辑"), this))
    , Chart1(widgets::charts::makeView(new QChart, this))
    , Chart2(widgets::charts::makeView(new QChart, this))
{
    setObjectName(QStringLiteral("f_main"));
    ADOQuery1->setObjectName(QStringLiteral("ADOQuery1"));
    ADOQuery4->setObjectName(QStringLiteral("ADOQuery4"));
    resize(desktop_picture::PageSize);
    setMinimumSize(desktop_picture::PageSize);

    Label2->setObjectName(QStringLiteral("Label2"));
    // The signature is shown as typed, even where it looks like markup.
    Label2->setTextFormat(Qt::PlainText);
    Label2->setGeometry(16, 14, 697, 18);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(738, 14, 28, 18);

    figureLabel(1, 293, 96, 160);
    figureLabel(2, 293, 153, 160);
    figureLabel(3, 293, 215, 160);
    figureLabel(4, 293, 283, 160);
    figureLabel(5, 293, 340, 160);
    figureLabel(6, 251, 404, 125);
    figureLabel(7, 251, 453, 125);
    figureLabel(8, 619, 407, 140);
    figureLabel(9, 619, 452, 140);

    Chart1->setObjectName(QStringLiteral("Chart1"));
    Chart1->setGeometry(473, 60, 295, 142);
    Chart2->setObjectName(QStringLiteral("Chart2"));
    Chart2->setGeometry(472, 234, 295, 130);

    buildEditor();

    widgets::connectGuarded(Label1, &LinkLabel::clicked, this, m_messages,
                            [this] { Label1Click(); });
    widgets::connectGuarded(Button52, &QPushButton::clicked, this, m_messages,
                            [this] { Button52Click(); });
    widgets::connectGuarded(Button57, &QPushButton::clicked, this, m_messages,
                            [this] { Button57Click(); });

    // A failing step ends the filling there; what came before stays shown.
    widgets::runGuarded(m_messages, [this] { FormCreate(); });
}

DesktopPage::~DesktopPage() = default;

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
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(QRect(QPoint(7, 8), desktop_picture::EditorSize));
    auto *strip = new QLabel(Panel1);
    strip->setPixmap(desktop_picture::editorStrip());
    strip->setGeometry(QRect(QPoint(0, 0), desktop_picture::EditorSize));

    Edit6 = new QLineEdit(Panel1);
    Edit6->setObjectName(QStringLiteral("Edit6"));
    Edit6->setGeometry(22, 46, 560, 26);
    Button52 = new QPushButton(QStringLiteral("取消"), Panel1);
    Button52->setObjectName(QStringLiteral("Button52"));
    Button52->setGeometry(598, 46, 70, 26);
    Button57 = new QPushButton(QStringLiteral("确定"), Panel1);
    Button57->setObjectName(QStringLiteral("Button57"));
    Button57->setGeometry(674, 46, 70, 26);
    Button57->setDefault(true);
    Panel1->hide();
}

void DesktopPage::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(0xe6, 0xef, 0xf8));
    p.drawPixmap(0, 0, m_background);
}

void DesktopPage::FormCreate()
{
    fillSignature();
    fillAccountFigures();
    fillMonthFigures();
    fillRankings();
}

void DesktopPage::fillSignature()
{
    ADOQuery1->open(desktop_sql::selectSignature());
    const QString text = ADOQuery1->isEmpty()
        ? QString()
        : ADOQuery1->fieldByName(QStringLiteral("daytxt")).asString();
    Label2->setSignature(text);
    Edit6->setText(text);
}

void DesktopPage::fillAccountFigures()
{
    // Without accounts the sums are empty: the figures then read 0.
    const store::figures::AccountSums sums = store::figures::accountSums(m_db);
    const store::Money assets = sums.balance + sums.lent;
    const store::Money net = assets - sums.borrowed;
    m_figures[0]->setText(figureText(sums.balance));
    m_figures[1]->setText(figureText(sums.lent));
    m_figures[2]->setText(figureText(assets));
    m_figures[3]->setText(figureText(sums.borrowed));
    m_figures[4]->setText(figureText(net));
}

void DesktopPage::fillMonthFigures()
{
    using store::figures::monthSum;
    const QDate today = m_clock.today();
    // In January the month before is December of the year before.
    const QDate lastMonth = today.addMonths(-1);
    const QString income = QStringLiteral("S"), expenditure = QStringLiteral("Z");
    // A month without entries reads 0, like any other sum of nothing.
    m_figures[5]->setText(figureText(monthSum(m_db, income, today)));
    m_figures[6]->setText(figureText(monthSum(m_db, expenditure, today)));
    m_figures[7]->setText(figureText(monthSum(m_db, income, lastMonth)));
    m_figures[8]->setText(figureText(monthSum(m_db, expenditure, lastMonth)));
}

void DesktopPage::fillRankings()
{
    struct Ranking
    {
        QChartView *view;
        store::Statement statement;
        QColor color;
    };
    const Ranking rankings[] = {
        {Chart1, desktop_sql::topExpenditure(), widgets::colors::SkyBlue},
        {Chart2, desktop_sql::topIncome(), widgets::colors::MoneyGreen},
    };
    for (const Ranking &r : rankings) {
        widgets::charts::setChart(r.view, new QChart);
        ADOQuery4->open(r.statement);
        widgets::charts::setChart(
            r.view,
            rankingChart(*ADOQuery4, QStringLiteral("xxname"), QStringLiteral("jine"), r.color));
    }
}

void DesktopPage::Label1Click()
{
    Panel1->show();
    Panel1->raise();
    Edit6->setFocus();
}

// Esc closes the signature editor as its "取消" does.
void DesktopPage::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && !Panel1->isHidden()) {
        Button52Click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void DesktopPage::Button52Click()
{
    Panel1->hide();
}

void DesktopPage::Button57Click()
{
    Panel1->hide();
    const QString text = Edit6->text();
    m_db.exec(desktop_sql::updateSignature(text));
    Label2->setSignature(text);
}

} // namespace reports
