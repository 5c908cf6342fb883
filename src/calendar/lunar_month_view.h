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
    Q_PROPERTY(bool ShowTitle READ showTitle WRITE setShowTitle)
    Q_PROPERTY(bool ShowWeekNum READ showWeekNum WRITE setShowWeekNum)
    Q_PROPERTY(bool ShowFrame READ showFrame WRITE setShowFrame)
    Q_PROPERTY(bool ShowBackYearMonth READ showBackYearMonth WRITE setShowBackYearMonth)
    Q_PROPERTY(bool ShowWeekNumLine READ showWeekNumLine WRITE setShowWeekNumLine)
    Q_PROPERTY(bool HideSelection READ hideSelection WRITE setHideSelection)
    Q_PROPERTY(QFont FontDate READ fontDate WRITE setFontDate)
    Q_PROPERTY(QFont FontCnDate READ fontCnDate WRITE setFontCnDate)
    Q_PROPERTY(QColor ColorTitleWeekLine READ colorTitleWeekLine WRITE setColorTitleWeekLine)
    Q_PROPERTY(QColor ColorTitleWeekEnd READ colorTitleWeekEnd WRITE setColorTitleWeekEnd)
    Q_PROPERTY(QColor ColorTitleWeek READ colorTitleWeek WRITE setColorTitleWeek)
    Q_PROPERTY(QColor ColorCnDate READ colorCnDate WRITE setColorCnDate)
    Q_PROPERTY(QColor ColorDate READ colorDate WRITE setColorDate)
    Q_PROPERTY(QColor ColorHoliday READ colorHoliday WRITE setColorHoliday)
    Q_PROPERTY(QColor ColorLunarHolDay READ colorLunarHolDay WRITE setColorLunarHolDay)
    Q_PROPERTY(QColor ColorCnHolDay READ colorCnHolDay WRITE setColorCnHolDay)
    Q_PROPERTY(QColor ColorSelectedStart READ colorSelectedStart WRITE setColorSelectedStart)
    Q_PROPERTY(QColor ColorSelectedEnd READ colorSelectedEnd WRITE setColorSelectedEnd)
    Q_PROPERTY(QColor ColorSelectedFrame READ colorSelectedFrame WRITE setColorSelectedFrame)
    Q_PROPERTY(QColor ColorWeekNum READ colorWeekNum WRITE setColorWeekNum)
    Q_PROPERTY(QColor ColorShowFrame READ colorShowFrame WRITE setColorShowFrame)
    Q_PROPERTY(QColor ColorBackYear READ colorBackYear WRITE setColorBackYear)
    Q_PROPERTY(QColor ColorBackMonth READ colorBackMonth WRITE setColorBackMonth)
    Q_PROPERTY(QColor ColorTitleToday READ colorTitleToday WRITE setColorTitleToday)
    Q_PROPERTY(QColor ColorTitleMonth READ colorTitleMonth WRITE setColorTitleMonth)
    Q_PROPERTY(QColor ColorTitleYear READ colorTitleYear WRITE setColorTitleYear)
    Q_PROPERTY(QColor ColorTitleSelected READ colorTitleSelected WRITE setColorTitleSelected)
    Q_PROPERTY(QColor ColorTitleConstellation READ colorTitleConstellation WRITE
                   setColorTitleConstellation)
    Q_PROPERTY(
        QColor ColorTitleAnimalsYear READ colorTitleAnimalsYear WRITE setColorTitleAnimalsYear)
    Q_PROPERTY(QDateTime DateTime READ dateTime WRITE setDateTime)
    Q_PROPERTY(QString CnDate READ cnDate)
    Q_PROPERTY(QString CnMonth READ cnMonth)
    Q_PROPERTY(QString CnDay READ cnDay)
    Q_PROPERTY(QImage BackGround READ backGround WRITE setBackGround)
    Q_PROPERTY(bool Center READ center WRITE setCenter)
    Q_PROPERTY(bool Stretch READ stretch WRITE setStretch)
    Q_PROPERTY(int AlphaBlend READ alphaBlend WRITE setAlphaBlend)

public:
    enum ColorRole {
        TitleWeekLine,
        TitleWeekEnd,
        TitleWeek,
        CnDate,
        Date,
        Holiday,
        LunarHolDay,
        CnHolDay,
        SelectedStart,
        SelectedEnd,
        SelectedFrame,
        WeekNum,
        ShowFrame,
        BackYear,
        BackMonth,
        TitleToday,
        TitleMonth,
        TitleYear,
        TitleSelected,
        TitleConstellation,
        TitleAnimalsYear,
        ColorRoleCount
    };

    // What the control keeps per grid cell (numbered 1-42: column + 7 x row - 7).
    struct DayCell
    {
        bool valid = false;
        bool selected = false;
        int day = 0;
        QString dayText;
        QString cnMonth;
        QString cnDay;
        QString lowerText;
        QColor dayColor;
        QColor lowerColor;
    };

    // Called before a day number or lower text is drawn; clearing defaultDraw skips it.
    using DrawCellHandler
        = std::function<void(LunarMonthView *sender, const QDate &day, QPainter *painter,
                             const QRect &rect, bool selected, QString &text, bool &defaultDraw)>;

    explicit LunarMonthView(QWidget *parent = nullptr);
    ~LunarMonthView() override;

    bool showTitle() const { return m_showTitle; }
    void setShowTitle(bool on);
    bool showWeekNum() const { return m_showWeekNum; }
    void setShowWeekNum(bool on);
    bool showFrame() const { return m_showFrame; }
    void setShowFrame(bool on);
    bool showBackYearMonth() const { return m_showBackYearMonth; }
    void setShowBackYearMonth(bool on);
    bool showWeekNumLine() const { return m_showWeekNumLine; }
    void setShowWeekNumLine(bool on);
    bool hideSelection() const { return m_hideSelection; }
    void setHideSelection(bool on);
    QFont fontDate() const { return m_fontDate; }
    void setFontDate(const QFont &f);
    QFont fontCnDate() const { return m_fontCnDate; }
    void setFontCnDate(const QFont &f);

    QColor color(ColorRole role) const { return m_colors[role]; }
    void setColor(ColorRole role, const QColor &c);
#define PELORA_CAL_COLOR(Name, Role) \
    QColor color##Name() const \
    { \
        return m_colors[Role]; \
    } \
    void setColor##Name(const QColor &c) \
    { \
        setColor(Role, c); \
    }
    PELORA_CAL_COLOR(TitleWeekLine, TitleWeekLine)
    PELORA_CAL_COLOR(TitleWeekEnd, TitleWeekEnd)
    PELORA_CAL_COLOR(TitleWeek, TitleWeek)
    PELORA_CAL_COLOR(CnDate, CnDate)
    PELORA_CAL_COLOR(Date, Date)
    PELORA_CAL_COLOR(Holiday, Holiday)
    PELORA_CAL_COLOR(LunarHolDay, LunarHolDay)
    PELORA_CAL_COLOR(CnHolDay, CnHolDay)
    PELORA_CAL_COLOR(SelectedStart, SelectedStart)
    PELORA_CAL_COLOR(SelectedEnd, SelectedEnd)
    PELORA_CAL_COLOR(SelectedFrame, SelectedFrame)
    PELORA_CAL_COLOR(WeekNum, WeekNum)
    PELORA_CAL_COLOR(ShowFrame, ShowFrame)
    PELORA_CAL_COLOR(BackYear, BackYear)
    PELORA_CAL_COLOR(BackMonth, BackMonth)
    PELORA_CAL_COLOR(TitleToday, TitleToday)
    PELORA_CAL_COLOR(TitleMonth, TitleMonth)
    PELORA_CAL_COLOR(TitleYear, TitleYear)
    PELORA_CAL_COLOR(TitleSelected, TitleSelected)
    PELORA_CAL_COLOR(TitleConstellation, TitleConstellation)
    PELORA_CAL_COLOR(TitleAnimalsYear, TitleAnimalsYear)
#undef PELORA_CAL_COLOR

    QDateTime dateTime() const
    {
        return m_dateTime;
    }
    // Selects a date and rebuilds the month; ignored when unchanged or outside 1-2100.
    void setDateTime(const QDateTime &value);
    QString cnDate() const
    {
        return m_cnDate;
    }
    QString cnMonth() const
    {
        return m_cnMonth;
    }
    QString cnDay() const
    {
        return m_cnDay;
    }

    QImage backGround() const
    {
        return m_backGround;
    }
    void setBackGround(const QImage &picture);
    bool center() const
    {
        return m_center;
    }
    void setCenter(bool on);
    bool stretch() const
    {
        return m_stretch;
    }
    void setStretch(bool on);
    int alphaBlend() const
    {
        return m_alphaBlend;
    }
    void setAlphaBlend(int percent);

    void setOnDrawDateCell(DrawCellHandler h)
    {
        m_onDrawDateCell = std::move(h);
    }
    void setOnDrawCnDateCell(DrawCellHandler h)
    {
        m_onDrawCnDateCell = std::move(h);
    }
    // Source of "now" for 今天 and 今日; the system clock unless replaced.
    void setClock(std::function<QDateTime()> clock)
    {
        m_clock = std::move(clock);
    }

    const DayCell &cell(int number) const
    {
        return m_cells.at(number);
    }
    QString weekNumberText(int row) const
    {
        return m_weekNumbers.at(row);
    }
    QMenu *monthMenu() const
    {
        return m_monthMenu;
    }
    QMenu *yearMenu() const
    {
        return m_yearMenu;
    }

Q_SIGNALS:
    void OnChange();
    void OnDateSelect();
    void OnDateClick();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class LunarMonthGrid;

    QDateTime now() const;
    void selectDate(const QDate &date);
    void fillMonth();
    void layoutParts();
    void buildMenus();
    void rebuildBackground();
    void lookChanged();
    void monthUpDownMoved(int position);
    void yearUpDownMoved(int position);
    void chooseCell(int number, bool byMouse);
    void paintGrid(QPainter &p, const QRect &exposed, bool hasFocus);
    void paintCell(QPainter &p, int col, int row, const QRect &rect, bool hasFocus);

    bool m_showTitle = false;
    bool m_showWeekNum = false;
    bool m_showFrame = true;
    bool m_showBackYearMonth = true;
    bool m_showWeekNumLine = true;
    bool m_hideSelection = false;
    QFont m_fontDate;
    QFont m_fontCnDate;
    std::array<QColor, ColorRoleCount> m_colors;
    QDateTime m_dateTime;
    QString m_cnDate, m_cnMonth, m_cnDay;
    QImage m_backGround;
    bool m_center = false;
    bool m_stretch = false;
    int m_alphaBlend = 50;
    DrawCellHandler m_onDrawDateCell;
    DrawCellHandler m_onDrawCnDateCell;
    std::function<QDateTime()> m_clock;

    std::array<DayCell, 43> m_cells;      // 1-42 used
    std::array<QString, 7> m_weekNumbers; // rows 1-6 used
    int m_selectedCell = 0;
    QPixmap m_background;

    ChineseDayTexts *m_cal;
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
