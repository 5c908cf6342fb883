#pragma once

#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QString>

namespace calendar {

// Chinese-calendar texts of one Gregorian date. Setting DateTime computes every text;
// the year texts are kept while the lunar year stays the same, the month texts while
// the lunar month stays the same.
class ChineseDayTexts : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QDateTime DateTime READ dateTime WRITE setDateTime)
    Q_PROPERTY(QString cnYear READ cnYear)
    Q_PROPERTY(QString cnMonth READ cnMonth)
    Q_PROPERTY(QString cnDay READ cnDay)
    Q_PROPERTY(QString cnYearGanZhi READ cnYearGanZhi)
    Q_PROPERTY(QString cnMonthGanZhi READ cnMonthGanZhi)
    Q_PROPERTY(QString cnDayGanZhi READ cnDayGanZhi)
    Q_PROPERTY(QString cnYearAnimal READ cnYearAnimal)
    Q_PROPERTY(QString cnYearNumber READ cnYearNumber)
    Q_PROPERTY(QString cnSolarTerm READ cnSolarTerm)
    Q_PROPERTY(QString cnHoliday READ cnHoliday)
    Q_PROPERTY(QString Holiday READ holiday)
    Q_PROPERTY(QString Constellation READ constellation)

public:
    explicit ChineseDayTexts(QObject *parent = nullptr);

    QDateTime dateTime() const { return m_dateTime; }
    void setDateTime(const QDateTime &value);
    void setDate(const QDate &date) { setDateTime(date.startOfDay()); }

    QString cnYear() const { return m_cnYear; }
    QString cnMonth() const { return m_cnMonth; }
    QString cnDay() const { return m_cnDay; }
    QString cnYearGanZhi() const { return m_cnYearGanZhi; }
    QString cnMonthGanZhi() const { return m_cnMonthGanZhi; }
    QString cnDayGanZhi() const { return m_cnDayGanZhi; }
    QString cnYearAnimal() const { return m_cnYearAnimal; }
    QString cnYearNumber() const { return m_cnYearNumber; }
    QString cnSolarTerm() const { return m_cnSolarTerm; }
    QString cnHoliday() const { return m_cnHoliday; }
    QString holiday() const { return m_holiday; }
    QString constellation() const { return m_constellation; }

    // "四月", "冬月", or "闰四" for a leap month.
    static QString monthName(int month, bool leap);
    static QString solarHoliday(const QDate &date);
    static QString lunarHoliday(int lunarMonth, int lunarDay, const QDate &date);
    static QString solarTermOf(const QDate &date);

private:
    QDateTime m_dateTime;
    int m_lastLunarYear = 0;
    int m_lastLunarMonth = 0; // month number, negative for a leap month
    QString m_cnYear, m_cnMonth, m_cnDay;
    QString m_cnYearGanZhi, m_cnMonthGanZhi, m_cnDayGanZhi;
    QString m_cnYearAnimal, m_cnYearNumber;
    QString m_cnSolarTerm, m_cnHoliday, m_holiday, m_constellation;
};

} // namespace calendar
