/*
 * Builds and drives LunarMonthView. The constructor creates the title labels, up-down boxes, menus
 * and grid, sets the default colours, lays the parts out and selects today. Colour, picture and
 * frame setters store their value and call lookChanged, which tints the title labels and rebuilds
 * the background. The font and selection setters only repaint the grid. Title clicks go through
 * eventFilter to a menu or to today. The up-down boxes and grid cells end in selectDate, which
 * keeps the time of day.
 */
#include "lunar_month_view.h"

#include "lunar_month_view_grid.h"
#include "updown.h"

#include <QLabel>
#include <QMenu>
#include <QMouseEvent>

namespace calendar {

using namespace Qt::StringLiterals;

namespace {

// Colours are given as stored numbers with blue in the high byte.
QColor bgr(int value)
{
    // Red comes from the low byte and blue from the third byte, so 0x0000FF is pure red and
    // 0xFF0000 is pure blue.
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

const QColor kRed(255, 0, 0);
const QColor kGreen(0, 128, 0);
const QColor kBlue(0, 0, 255);
const QColor kGrey(128, 128, 128);
const QColor kBlack(0, 0, 0);

// Sizes are given in points at 96 dots per inch; pixels keep the layout fixed.
QFont makeFont(const QString &family, int pointSize, bool bold = false)
{
    QFont f(family);
    // Adding 36, half of 72, rounds to the nearest pixel: 22 points give (2112 + 36) / 72 = 29
    // pixels, and 9 points give 12.
    f.setPixelSize((pointSize * 96 + 36) / 72);
    f.setBold(bold);
    return f;
}

QLabel *makeLabel(QWidget *parent, const QString &name, const QString &text, const QFont &font)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setFont(font);
    label->adjustSize();
    return label;
}

void setTextColor(QLabel *label, const QColor &c)
{
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, c);
    label->setPalette(pal);
}

// The same day in another month, moved back until it exists.
QDate clampedDate(int year, int month, int day)
{
    // Steps the day down until the date exists, e.g. 31 February 2023 gives the 28th. A null date
    // results when no day is valid, as in year 0.
    for (int d = day; d >= 1; --d) {
        const QDate date(year, month, d);
        if (date.isValid())
            return date;
    }
    return {};
}

} // namespace

LunarMonthView::LunarMonthView(QWidget *parent)
    : QWidget(parent)
    , m_dayNumberFont(makeFont(u"黑体"_s, 9, true))
    , m_lunarTextFont(makeFont(u"宋体"_s, 9))
    , m_dayTexts(new ChineseDayTexts(this))
    , m_grid(new LunarMonthGrid(this))
{
    // The colours must be set before lookChanged below reads them.
    m_colors[HeaderLine] = bgr(12961221);
    m_colors[WeekendName] = kRed;
    m_colors[WeekdayName] = bgr(5197647);
    m_colors[LunarText] = kGreen;
    m_colors[DayNumber] = bgr(5197647);
    m_colors[SolarHoliday] = bgr(33023);
    m_colors[SolarTerm] = bgr(16733011);
    m_colors[LunarHoliday] = bgr(33023);
    m_colors[SelectionTop] = bgr(5484032);
    m_colors[SelectionBottom] = bgr(6673664);
    m_colors[SelectionFrame] = bgr(4625152);
    m_colors[WeekNumber] = kGrey;
    m_colors[Frame] = kGrey;
    m_colors[BackgroundYear] = bgr(14543103);
    m_colors[BackgroundMonth] = bgr(15461355);
    m_colors[TodayLink] = kBlue;
    m_colors[MonthNumber] = bgr(12615808);
    m_colors[YearNumber] = kBlue;
    m_colors[InfoLine] = kGrey;
    m_colors[StarSign] = kBlack;
    m_colors[YearAnimal] = kBlack;

    const QFont song9 = makeFont(u"宋体"_s, 9);
    m_monthLabel = makeLabel(this, u"LabelMonth"_s, u"12"_s, makeFont(u"Arial"_s, 24, true));
    // Right-aligned so that the number always ends just before "月".
    m_monthLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The number ends at x 43, and "月" is moved to x 45, just past it.
    m_monthLabel->setGeometry(0, 3, 44, m_monthLabel->sizeHint().height());
    m_monthWord = makeLabel(this, u"LabelMonthWord"_s, u"月"_s, song9);
    m_monthWord->move(45, 20);
    m_monthUpDown = new UpDown(this);
    m_monthUpDown->setObjectName(u"UpDownMonth"_s);
    // 0 and 13 lie one past each end of the month range, so moveToMonth can roll into the adjacent
    // year.
    m_monthUpDown->setRange(0, 13);
    m_monthUpDown->move(60, 10);

    QFont yearFont = makeFont(u"Arial Black"_s, 22);
    yearFont.setWeight(QFont::Black);
    m_yearLabel = makeLabel(this, u"LabelYear"_s, u"2000"_s, yearFont);
    m_yearLabel->move(120, 0);
    m_yearWord = makeLabel(this, u"LabelYearWord"_s, u"年"_s, song9);
    m_yearWord->move(205, 18);
    m_yearUpDown = new UpDown(this);
    m_yearUpDown->setObjectName(u"UpDownYear"_s);
    m_yearUpDown->setRange(1, 2100);
    m_yearUpDown->move(220, 10);

    QFont link = song9;
    link.setUnderline(true);
    m_todayLabel = makeLabel(this, u"LabelToday"_s, u"今天"_s, link);
    m_todayLabel->setCursor(Qt::PointingHandCursor);
    m_todayLabel->move(272, 18);
    m_infoLabel = makeLabel(this, u"LabelInfo"_s, QString(), song9);

    for (QLabel *l : {m_monthLabel, m_monthWord, m_yearLabel, m_yearWord, m_todayLabel})
        l->installEventFilter(this);
    // m_yearMenu is created below; the lambda reads it only when a context menu is requested.
    connect(m_grid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { m_yearMenu->popup(m_grid->mapToGlobal(at)); });
    connect(m_monthUpDown, &UpDown::positionChanged, this, &LunarMonthView::moveToMonth);
    connect(m_yearUpDown, &UpDown::positionChanged, this, &LunarMonthView::moveToYear);

    m_monthMenu = new QMenu(this);
    m_monthMenu->setObjectName(u"MonthMenu"_s);
    m_yearMenu = new QMenu(this);
    m_yearMenu->setObjectName(u"YearMenu"_s);
    // Must follow the creation of the month, year, today and info labels, since lookChanged sets
    // their palettes.
    lookChanged();

    resize(313, 253);
    // What the window's creation does: menus, fixed header and week column, layout,
    // today selected, title on.
    buildMenus();
    m_grid->setHeaderHeight(18);
    m_grid->setFirstColumnWidth(6);
    layoutParts();
    // m_clock is still empty here, so the first selection always uses the system clock.
    setDateTime(now());
    // m_showTitle starts false, so this shows the title parts and lays the grid out again with the
    // title margins.
    setShowTitle(true);
}

LunarMonthView::~LunarMonthView() = default;

QDateTime LunarMonthView::now() const
{
    return m_clock ? m_clock() : QDateTime::currentDateTime();
}

void LunarMonthView::setShowTitle(bool on)
{
    m_showTitle = on;
    layoutParts();
    rebuildBackground();
}

void LunarMonthView::setShowWeekNumbers(bool on)
{
    m_showWeekNumbers = on;
    // 6 pixels is the width the constructor sets without week numbers.
    m_grid->setFirstColumnWidth(on ? 18 : 6);
    lookChanged();
}

void LunarMonthView::setShowFrame(bool on)
{
    m_showFrame = on;
    lookChanged();
}

void LunarMonthView::setShowBackgroundYearMonth(bool on)
{
    m_showBackgroundYearMonth = on;
    lookChanged();
}

void LunarMonthView::setShowWeekNumberLine(bool on)
{
    m_showWeekNumberLine = on;
    lookChanged();
}

void LunarMonthView::setHideSelection(bool on)
{
    m_hideSelection = on;
    m_grid->update();
}

void LunarMonthView::setDayNumberFont(const QFont &f)
{
    m_dayNumberFont = f;
    m_grid->update();
}

void LunarMonthView::setLunarTextFont(const QFont &f)
{
    m_lunarTextFont = f;
    m_grid->update();
}

void LunarMonthView::setColor(ColorRole role, const QColor &c)
{
    m_colors[role] = c;
    lookChanged();
}

void LunarMonthView::setBackgroundPicture(const QImage &picture)
{
    m_picture = picture;
    lookChanged();
}

void LunarMonthView::setCenterPicture(bool on)
{
    m_centerPicture = on;
    lookChanged();
}

void LunarMonthView::setStretchPicture(bool on)
{
    m_stretchPicture = on;
    lookChanged();
}

void LunarMonthView::setPictureOpacity(int percent)
{
    // Stored values are clamped to 0-255, e.g. 300 is kept as 255 and -5 as 0.
    m_pictureOpacity = std::clamp(percent, 0, 255);
    lookChanged();
}

void LunarMonthView::lookChanged()
{
    setTextColor(m_monthLabel, m_colors[MonthNumber]);
    setTextColor(m_yearLabel, m_colors[YearNumber]);
    setTextColor(m_todayLabel, m_colors[TodayLink]);
    setTextColor(m_infoLabel, m_colors[InfoLine]);
    rebuildBackground();
}

void LunarMonthView::layoutParts()
{
    if (m_showTitle) {
        // At the default 313 x 253 the grid is 298 x 186 below a 40-pixel title; std::max keeps
        // the sizes non-negative for a very small widget.
        m_grid->setGeometry(8, 40, std::max(0, width() - 15), std::max(0, height() - 67));
        m_grid->setContextMenuPolicy(Qt::DefaultContextMenu);
    } else {
        m_grid->setGeometry(2, 2, std::max(0, width() - 4), std::max(0, height() - 4));
        // Without the title the year menu is the grid's pop-up menu.
        m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    }
    for (QWidget *w :
         std::initializer_list<QWidget *> {m_monthLabel, m_monthWord, m_monthUpDown, m_yearLabel,
                                           m_yearWord, m_yearUpDown, m_todayLabel, m_infoLabel})
        w->setVisible(m_showTitle);
    // The information line sits under the grid (top 236 at the default size).
    m_infoLabel->move(10, m_grid->geometry().bottom() + 11);
    m_grid->layoutCells();
}

void LunarMonthView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutParts();
    rebuildBackground();
}

bool LunarMonthView::eventFilter(QObject *watched, QEvent *event)
{
    // Presses on the title labels are consumed here; all other events and objects go to QWidget.
    if (event->type() == QEvent::MouseButtonPress) {
        const QPoint at = static_cast<QMouseEvent *>(event)->globalPosition().toPoint();
        if (watched == m_monthLabel || watched == m_monthWord) {
            m_monthMenu->popup(at);
            return true;
        }
        if (watched == m_yearLabel || watched == m_yearWord) {
            m_yearMenu->popup(at);
            return true;
        }
        if (watched == m_todayLabel) {
            setDateTime(now());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void LunarMonthView::selectDate(const QDate &date)
{
    // A null date is dropped; the current time of day is kept so only the date changes.
    if (date.isValid())
        setDateTime(QDateTime(date, m_dateTime.time()));
}

void LunarMonthView::moveToMonth(int position)
{
    const QDate cur = m_dateTime.date();
    int year = cur.year(), month = position;
    // From 31 January 2024, position 0 gives December 2023 and selects 31 December 2023.
    if (position >= 13) {
        year += 1;
        month = 1;
    } else if (position <= 0) {
        year -= 1;
        month = 12;
    }
    selectDate(clampedDate(year, month, cur.day()));
    // Puts the box back on the month actually selected, so 0 or 13 never stays shown and a
    // rejected move returns to the current month.
    m_monthUpDown->setPosition(m_dateTime.date().month());
}

void LunarMonthView::moveToYear(int position)
{
    const QDate cur = m_dateTime.date();
    // 29 February 2024 moved to 2023 becomes 28 February 2023.
    const QDate target = clampedDate(position, cur.month(), cur.day());
    if (target.isValid())
        selectDate(target);
    else
        setDateTime(now());
    m_yearUpDown->setPosition(m_dateTime.date().year());
}

void LunarMonthView::chooseCell(int number, bool byMouse)
{
    // Cells outside 1-42, cells not marked valid and cells with day 0 are ignored.
    if (number < 1 || number > 42 || !m_cells[number].valid || m_cells[number].day == 0)
        return;
    if (number == m_selectedCell) {
        if (byMouse)
            Q_EMIT selectedDayClicked();
        return;
    }
    const QDate cur = m_dateTime.date();
    // Cell day numbers belong to the shown month, which is the month of the current selection.
    selectDate(QDate(cur.year(), cur.month(), m_cells[number].day));
    if (byMouse)
        Q_EMIT dayClicked();
}

} // namespace calendar
