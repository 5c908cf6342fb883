#pragma once

#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QString>

namespace calendar {

// Chinese-calendar texts of one Gregorian date. Setting the date computes every text;
// the year texts are kept while the lunar year stays the same, the month texts while
// the lunar month stays the same.
class ChineseDayTexts : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QDateTime dateTime READ dateTime WRITE setDateTime)
    Q_PROPERTY(QString lunarYear READ lunarYear)
    Q_PROPERTY(QString lunarMonth READ lunarMonth)
    Q_PROPERTY(QString lunarDay READ lunarDay)
    Q_PROPERTY(QString yearStemBranch READ yearStemBranch)
    Q_PROPERTY(QString monthStemBranch READ monthStemBranch)
    Q_PROPERTY(QString dayStemBranch READ dayStemBranch)
    Q_PROPERTY(QString yearAnimal READ yearAnimal)
    Q_PROPERTY(QString eraYear READ eraYear)
    Q_PROPERTY(QString solarTerm READ solarTerm)
    Q_PROPERTY(QString lunarHoliday READ lunarHoliday)
    Q_PROPERTY(QString solarHoliday READ solarHoliday)
    Q_PROPERTY(QString starSign READ starSign)

public:
    explicit ChineseDayTexts(QObject *parent = nullptr);

    QDateTime dateTime() const { return m_dateTime; }
    void setDateTime(const QDateTime &value);
    void setDate(const QDate &date) { setDateTime(date.startOfDay()); }

    QString lunarYear() const { return m_lunarYear; }   // "2024"
    QString lunarMonth() const { return m_lunarMonth; } // "正月", "闰四"
    QString lunarDay() const { return m_lunarDay; }     // "初一"
    // Stem-branch names (干支) of the lunar year, the month and the day.
    QString yearStemBranch() const { return m_yearStemBranch; }
    QString monthStemBranch() const { return m_monthStemBranch; }
    QString dayStemBranch() const { return m_dayStemBranch; }
    QString yearAnimal() const { return m_yearAnimal; }
    // The historical era's year before 1949, else empty.
    QString eraYear() const { return m_eraYear; }
    QString solarTerm() const { return m_solarTerm; }
    QString lunarHoliday() const { return m_lunarHoliday; }
    QString solarHoliday() const { return m_solarHoliday; }
    QString starSign() const { return m_starSign; }

    // "四月", "冬月", or "闰四" for a leap month.
    static QString lunarMonthName(int month, bool leap);
    static QString solarHolidayOf(const QDate &date);
    static QString lunarHolidayOf(int lunarMonth, int lunarDay, const QDate &date);
    static QString solarTermOf(const QDate &date);

private:
    QDateTime m_dateTime;
    int m_lastLunarYear = 0;
    int m_lastLunarMonth = 0; // month number, negative for a leap month
    QString m_lunarYear, m_lunarMonth, m_lunarDay;
    QString m_yearStemBranch, m_monthStemBranch, m_dayStemBranch;
    QString m_yearAnimal, m_eraYear;
    QString m_solarTerm, m_lunarHoliday, m_solarHoliday, m_starSign;
};

} // namespace calendar
