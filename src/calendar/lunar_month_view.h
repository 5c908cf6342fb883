/*
 * Declares LunarMonthView, a month calendar widget whose grid cells show Gregorian day numbers
 * with lunar texts, next to a title with month and year controls and an information line. Most
 * look options are Qt properties backed by plain members. The 21 colour roles share one array
 * indexed by ColorRole and get named accessors from a macro. The selected m_dateTime drives
 * m_cells, m_weekNumbers and the lunar texts, which m_dayTexts supplies. m_background holds the
 * static layer that painting starts from.
 */
#pragma once

#include "chinese_day_texts.h"

#include <QColor>
#include <QDateTime>
#include <QFont>
#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <array>
#include <functional>

class QLabel;
class QMenu;

namespace calendar {

class LunarMonthGrid;
class UpDown;

// Month view with Gregorian day numbers and their lunar texts, a title with month
// and year controls, and the selected day's lunar information.
class LunarMonthView : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(bool showTitle READ showTitle WRITE setShowTitle)
    Q_PROPERTY(bool showWeekNumbers READ showWeekNumbers WRITE setShowWeekNumbers)
    Q_PROPERTY(bool showFrame READ showFrame WRITE setShowFrame)
    Q_PROPERTY(
        bool showBackgroundYearMonth READ showBackgroundYearMonth WRITE setShowBackgroundYearMonth)
    Q_PROPERTY(bool showWeekNumberLine READ showWeekNumberLine WRITE setShowWeekNumberLine)
    Q_PROPERTY(bool hideSelection READ hideSelection WRITE setHideSelection)
    Q_PROPERTY(QFont dayNumberFont READ dayNumberFont WRITE setDayNumberFont)
    Q_PROPERTY(QFont lunarTextFont READ lunarTextFont WRITE setLunarTextFont)
    Q_PROPERTY(QColor headerLineColor READ headerLineColor WRITE setHeaderLineColor)
    Q_PROPERTY(QColor weekendNameColor READ weekendNameColor WRITE setWeekendNameColor)
    Q_PROPERTY(QColor weekdayNameColor READ weekdayNameColor WRITE setWeekdayNameColor)
    Q_PROPERTY(QColor lunarTextColor READ lunarTextColor WRITE setLunarTextColor)
    Q_PROPERTY(QColor dayNumberColor READ dayNumberColor WRITE setDayNumberColor)
    Q_PROPERTY(QColor solarHolidayColor READ solarHolidayColor WRITE setSolarHolidayColor)
    Q_PROPERTY(QColor solarTermColor READ solarTermColor WRITE setSolarTermColor)
    Q_PROPERTY(QColor lunarHolidayColor READ lunarHolidayColor WRITE setLunarHolidayColor)
    Q_PROPERTY(QColor selectionTopColor READ selectionTopColor WRITE setSelectionTopColor)
    Q_PROPERTY(QColor selectionBottomColor READ selectionBottomColor WRITE setSelectionBottomColor)
    Q_PROPERTY(QColor selectionFrameColor READ selectionFrameColor WRITE setSelectionFrameColor)
    Q_PROPERTY(QColor weekNumberColor READ weekNumberColor WRITE setWeekNumberColor)
    Q_PROPERTY(QColor frameColor READ frameColor WRITE setFrameColor)
    Q_PROPERTY(QColor backgroundYearColor READ backgroundYearColor WRITE setBackgroundYearColor)
    Q_PROPERTY(QColor backgroundMonthColor READ backgroundMonthColor WRITE setBackgroundMonthColor)
    Q_PROPERTY(QColor todayLinkColor READ todayLinkColor WRITE setTodayLinkColor)
    Q_PROPERTY(QColor monthNumberColor READ monthNumberColor WRITE setMonthNumberColor)
    Q_PROPERTY(QColor yearNumberColor READ yearNumberColor WRITE setYearNumberColor)
    Q_PROPERTY(QColor infoLineColor READ infoLineColor WRITE setInfoLineColor)
    Q_PROPERTY(QColor starSignColor READ starSignColor WRITE setStarSignColor)
    Q_PROPERTY(QColor yearAnimalColor READ yearAnimalColor WRITE setYearAnimalColor)
    Q_PROPERTY(QDateTime dateTime READ dateTime WRITE setDateTime)
    Q_PROPERTY(QString lunarDateText READ lunarDateText)
    Q_PROPERTY(QString lunarMonthText READ lunarMonthText)
    Q_PROPERTY(QString lunarDayText READ lunarDayText)
    Q_PROPERTY(QImage backgroundPicture READ backgroundPicture WRITE setBackgroundPicture)
    Q_PROPERTY(bool centerPicture READ centerPicture WRITE setCenterPicture)
    Q_PROPERTY(bool stretchPicture READ stretchPicture WRITE setStretchPicture)
    Q_PROPERTY(int pictureOpacity READ pictureOpacity WRITE setPictureOpacity)

public:
    // Each role indexes m_colors; ColorRoleCount is not a role but the array size, so it must stay
    // last.
    enum ColorRole {
        HeaderLine,
        WeekendName,
        WeekdayName,
        LunarText,
        DayNumber,
        SolarHoliday,
        SolarTerm,
        LunarHoliday,
        SelectionTop,
        SelectionBottom,
        SelectionFrame,
        WeekNumber,
        Frame,
        BackgroundYear,
        BackgroundMonth,
        TodayLink,
        MonthNumber,
        YearNumber,
        InfoLine,
        StarSign,
        YearAnimal,
        ColorRoleCount
    };

    // What the control keeps per grid cell (numbered 1-42: column + 7 x row - 7).
    struct DayCell
    {
        bool valid = false;
        bool selected = false;
        // 0 means the cell shows no day; chooseCell ignores such cells as it does cells not marked
        // valid.
        int day = 0;
        QString dayText;
        QString lunarMonth;
        QString lunarDay;
        QString lowerText;
        QColor dayColor;
        QColor lowerColor;
    };

    // Called before a day number or lower text is drawn; clearing defaultDraw skips it.
    using CellTextHook
        = std::function<void(LunarMonthView *sender, const QDate &day, QPainter *painter,
                             const QRect &rect, bool selected, QString &text, bool &defaultDraw)>;

    explicit LunarMonthView(QWidget *parent = nullptr);
    ~LunarMonthView() override;

    bool showTitle() const { return m_showTitle; }
    void setShowTitle(bool on);
    bool showWeekNumbers() const { return m_showWeekNumbers; }
    void setShowWeekNumbers(bool on);
    bool showFrame() const { return m_showFrame; }
    void setShowFrame(bool on);
    bool showBackgroundYearMonth() const { return m_showBackgroundYearMonth; }
    void setShowBackgroundYearMonth(bool on);
    bool showWeekNumberLine() const { return m_showWeekNumberLine; }
    void setShowWeekNumberLine(bool on);
    bool hideSelection() const { return m_hideSelection; }
    void setHideSelection(bool on);
    QFont dayNumberFont() const { return m_dayNumberFont; }
    void setDayNumberFont(const QFont &f);
    QFont lunarTextFont() const { return m_lunarTextFont; }
    void setLunarTextFont(const QFont &f);

    // role must be below ColorRoleCount, because the array is indexed without a check.
    QColor color(ColorRole role) const { return m_colors[role]; }
    void setColor(ColorRole role, const QColor &c);
// For each role this makes a getter such as headerLineColor() and a setter setHeaderLineColor().
// The setter goes through setColor, so every change reaches lookChanged. The #undef below keeps
// the macro local to this class.
#define PELORA_CAL_COLOR(name, Name) \
    QColor name##Color() const \
    { \
        return m_colors[Name]; \
    } \
    void set##Name##Color(const QColor &c) \
    { \
        setColor(Name, c); \
    }
    PELORA_CAL_COLOR(headerLine, HeaderLine)
    PELORA_CAL_COLOR(weekendName, WeekendName)
    PELORA_CAL_COLOR(weekdayName, WeekdayName)
    PELORA_CAL_COLOR(lunarText, LunarText)
    PELORA_CAL_COLOR(dayNumber, DayNumber)
    PELORA_CAL_COLOR(solarHoliday, SolarHoliday)
    PELORA_CAL_COLOR(solarTerm, SolarTerm)
    PELORA_CAL_COLOR(lunarHoliday, LunarHoliday)
    PELORA_CAL_COLOR(selectionTop, SelectionTop)
    PELORA_CAL_COLOR(selectionBottom, SelectionBottom)
    PELORA_CAL_COLOR(selectionFrame, SelectionFrame)
    PELORA_CAL_COLOR(weekNumber, WeekNumber)
    PELORA_CAL_COLOR(frame, Frame)
    PELORA_CAL_COLOR(backgroundYear, BackgroundYear)
    PELORA_CAL_COLOR(backgroundMonth, BackgroundMonth)
    PELORA_CAL_COLOR(todayLink, TodayLink)
    PELORA_CAL_COLOR(monthNumber, MonthNumber)
    PELORA_CAL_COLOR(yearNumber, YearNumber)
    PELORA_CAL_COLOR(infoLine, InfoLine)
    PELORA_CAL_COLOR(starSign, StarSign)
    PELORA_CAL_COLOR(yearAnimal, YearAnimal)
#undef PELORA_CAL_COLOR

    QDateTime dateTime() const
    {
        return m_dateTime;
    }
    // Selects a date and rebuilds the month; ignored when unchanged or outside 1-2100.
    void setDateTime(const QDateTime &value);
    // The selected day's lunar month and day ("五月初五"), and each part.
    QString lunarDateText() const
    {
        return m_lunarDateText;
    }
    QString lunarMonthText() const
    {
        return m_lunarMonthText;
    }
    QString lunarDayText() const
    {
        return m_lunarDayText;
    }

    // A picture blended over the background, its key colour (top-left pixel) left out.
    QImage backgroundPicture() const
    {
        return m_picture;
    }
    void setBackgroundPicture(const QImage &picture);
    bool centerPicture() const
    {
        return m_centerPicture;
    }
    void setCenterPicture(bool on);
    bool stretchPicture() const
    {
        return m_stretchPicture;
    }
    void setStretchPicture(bool on);
    // The picture's share of each pixel in percent (kept up to 255, drawn up to 100).
    int pictureOpacity() const
    {
        return m_pictureOpacity;
    }
    void setPictureOpacity(int percent);

    // Replaces any earlier day-number hook.
    void setDayNumberHook(CellTextHook hook)
    {
        m_dayNumberHook = std::move(hook);
    }
    void setLunarTextHook(CellTextHook hook)
    {
        m_lunarTextHook = std::move(hook);
    }
    // Source of "now" for 今天 and 今日; the system clock unless replaced.
    void setClock(std::function<QDateTime()> clock)
    {
        m_clock = std::move(clock);
    }

    // Numbers 0-42 are accepted but 0 is never a grid cell; at() throws std::out_of_range above
    // 42.
    const DayCell &cell(int number) const
    {
        return m_cells.at(number);
    }
    // Rows 1-6 hold texts; at() throws std::out_of_range above 6.
    QString weekNumberText(int row) const
    {
        return m_weekNumbers.at(row);
    }
    // Both menus are children of the view and are deleted with it.
    QMenu *monthMenu() const
    {
        return m_monthMenu;
    }
    QMenu *yearMenu() const
    {
        return m_yearMenu;
    }

Q_SIGNALS:
    // Another date was selected.
    void dateChanged();
    // The selected day was clicked again.
    void selectedDayClicked();
    // Another day of the month was clicked and is now selected.
    void dayClicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Lets LunarMonthGrid reach the private cells and the painting and selection members.
    friend class LunarMonthGrid;

    // Returns m_clock's time when a clock is set, else the system time.
    QDateTime now() const;
    void selectDate(const QDate &date);
    void fillMonth();
    void layoutParts();
    void buildMenus();
    void rebuildBackground();
    void lookChanged();
    // The month box: 0 and 13 step into the year before and after.
    void moveToMonth(int position);
    // The year box (1-2100): keeps month and day, moving the day back when the month is shorter,
    // and falls back to now when no date results.
    void moveToYear(int position);
    // number is a cell 1-42; byMouse decides whether dayClicked or selectedDayClicked is emitted.
    void chooseCell(int number, bool byMouse);
    void paintGrid(QPainter &p, const QRect &exposed, bool hasFocus);
    void paintCell(QPainter &p, int col, int row, const QRect &rect, bool hasFocus);

    // Stays false until the constructor's setShowTitle(true).
    bool m_showTitle = false;
    bool m_showWeekNumbers = false;
    bool m_showFrame = true;
    bool m_showBackgroundYearMonth = true;
    bool m_showWeekNumberLine = true;
    bool m_hideSelection = false;
    QFont m_dayNumberFont;
    QFont m_lunarTextFont;
    std::array<QColor, ColorRoleCount> m_colors;
    QDateTime m_dateTime;
    QString m_lunarDateText, m_lunarMonthText, m_lunarDayText;
    QImage m_picture;
    bool m_centerPicture = false;
    bool m_stretchPicture = false;
    // Initial share of 50 percent.
    int m_pictureOpacity = 50;
    CellTextHook m_dayNumberHook;
    CellTextHook m_lunarTextHook;
    std::function<QDateTime()> m_clock;

    std::array<DayCell, 43> m_cells;      // 1-42 used
    std::array<QString, 7> m_weekNumbers; // rows 1-6 used
    // 0 matches no cell, since chooseCell accepts only 1-42.
    int m_selectedCell = 0;
    QPixmap m_background; // frame, year and month, picture: what every paint starts from

    // Created with the view as parent, so Qt deletes it with the view.
    ChineseDayTexts *m_dayTexts;
    LunarMonthGrid *m_grid;
    QLabel *m_monthLabel;
    QLabel *m_monthWord;
    UpDown *m_monthUpDown;
    QLabel *m_yearLabel;
    QLabel *m_yearWord;
    UpDown *m_yearUpDown;
    QLabel *m_todayLabel;
    QLabel *m_infoLabel;
    QMenu *m_monthMenu;
    QMenu *m_yearMenu;
};

} // namespace calendar
