// A calendar date (day, month, year) in local time: today's date, arithmetic by days,
// comparison, the day of the week, the timestamp of the date's midnight, and a persisted form
// in object streams (year as a 16-bit integer in the stream's byte order, then month and day
// as one byte each).
//
// A plain copyable value; it owns nothing. Local time follows the C library's time-zone rules
// (TZ). Normalising brings the month into 1..12 by whole years and the day into its month by
// whole months; the constructor from three fields and setYear keep the fields as given.
#pragma once

namespace ORV {

class ObjectStreamer;

class Date {
public:
    // Today's local date (setToday).
    Date();
    // The local date of a timestamp (setFromTimestamp).
    explicit Date(int nTimestamp);
    // The fields as given, not normalised.
    Date(int nDay, int nMonth, int nYear);
    virtual ~Date() {}

    int getDay() const { return m_nDay; }
    int getMonth() const { return m_nMonth; }
    int getYear() const { return m_nYear; }

    // Set the field, then normalise.
    void setDay(int nDay);
    void setMonth(int nMonth);
    // Sets the year without normalising.
    void setYear(int nYear) { m_nYear = nYear; }
    // Moves by nDays (negative goes back), then normalises.
    void addDays(int nDays);

    // The local date of the current time, the time first clamped to 1990-01-01 .. 2030-01-01
    // (00:00 UTC) as unsigned 32-bit seconds. Throws FatalErrorException when localtime fails.
    void setToday();
    // What setToday does when the clock reads nClockSeconds.
    void setTodayAt(long long nClockSeconds);
    // The local date of nTimestamp. Throws FatalErrorException when localtime fails.
    void setFromTimestamp(int nTimestamp);
    // mktime of the date at 00:00:00 with daylight saving off: the date's midnight in the
    // zone's standard time, so that whole days apart give multiples of 86400 seconds.
    int toTimestamp() const;
    // 0 Sunday .. 6 Saturday, from localtime of toTimestamp. Throws FatalErrorException when
    // localtime fails.
    int getDayOfWeek() const;
    // Divisible by 400, or by 4 and not by 100.
    bool isLeapYear() const { return isLeapYear(m_nYear); }
    static bool isLeapYear(int nYear);
    // 28 to 31 for a month 1..12 of nYear.
    static int getMonthLength(int nMonth, int nYear);

    // Fieldwise equality; order by year, then month, then day.
    bool operator==(const Date& other) const;
    bool operator!=(const Date& other) const { return !(*this == other); }
    bool operator>(const Date& other) const;
    bool operator<(const Date& other) const { return other > *this; }

    // The persisted form; persistFrom normalises after reading and throws
    // BadStreamFormatException when the data ends early.
    void persistTo(ObjectStreamer& os) const;
    void persistFrom(ObjectStreamer& os);

private:
    void normalize();
    // Brings the month into 1..12 by whole years.
    void normalizeMonth();

    int m_nDay;   // day of the month, 1-31 when normalised
    int m_nMonth; // 1-12 when normalised
    int m_nYear;  // full year, for example 2007
};

} // namespace ORV
