/*
 * Keeps a calendar date as three plain integers and does day and month arithmetic on them
 * directly, leaving only the conversion to and from timestamps to the C library. Changes to the
 * day or month, and dates read from a stream, are stored raw and then normalised, which carries
 * surplus days into months and surplus months into years. A clock reading is clamped first and
 * then takes the same path as any other timestamp.
 */
#include "orv2/date.h"

#include "orv2/error.h"
#include "orv2/str.h"
#include "orv2/stream.h"

#include <cerrno>
#include <cstdint>
#include <ctime>

namespace ORV {

namespace {

// setToday's clock range: 1990-01-01 and 2030-01-01, 00:00 UTC.
constexpr std::uint32_t kEarliestToday = 631152000u;
// This limit is below 2^31, so a clamped clock fits the signed int that setFromTimestamp takes.
constexpr std::uint32_t kLatestToday = 1893456000u;

// localtime_r of nTimestamp; throws when the C library cannot convert it.
struct tm localTimeOf(int nTimestamp) {
    time_t nTime = static_cast<time_t>(nTimestamp);
    struct tm local = {};
    // Cleared so that the number in the message below cannot be left over from an earlier call.
    errno = 0;
    if (localtime_r(&nTime, &local) == nullptr) {
        ORV_THROW(FatalErrorException, String::format("localtime() failed for timestamp = %08X, errno = %d",
                                                      static_cast<unsigned>(nTimestamp), errno)
                                           .c_str());
    }
    return local;
}

} // namespace

Date::Date() : m_nDay(1), m_nMonth(1), m_nYear(1990) {
    ORV_TRACE("Date::Date");
    setToday();
}

Date::Date(int nTimestamp) : m_nDay(1), m_nMonth(1), m_nYear(1990) {
    ORV_TRACE("Date::Date");
    setFromTimestamp(nTimestamp);
}

Date::Date(int nDay, int nMonth, int nYear) : m_nDay(nDay), m_nMonth(nMonth), m_nYear(nYear) {
    ORV_TRACE("Date::Date");
}

void Date::setDay(int nDay) {
    ORV_TRACE("Date::setDay");
    m_nDay = nDay;
    normalize();
}

void Date::setMonth(int nMonth) {
    ORV_TRACE("Date::setMonth");
    m_nMonth = nMonth;
    normalize();
}

void Date::addDays(int nDays) {
    ORV_TRACE("Date::addDays");
    m_nDay += nDays;
    normalize();
}

void Date::setToday() {
    ORV_TRACE("Date::setToday");
    setTodayAt(static_cast<long long>(time(nullptr)));
}

void Date::setTodayAt(long long nClockSeconds) {
    ORV_TRACE("Date::setTodayAt");
    // The cast keeps the low 32 bits, so a clock of -1 becomes 4294967295 and is clamped to the
    // upper limit, not the lower.
    std::uint32_t nClock = static_cast<std::uint32_t>(nClockSeconds);
    if (nClock < kEarliestToday) {
        nClock = kEarliestToday;
    } else if (nClock > kLatestToday) {
        nClock = kLatestToday;
    }
    setFromTimestamp(static_cast<int>(nClock));
}

void Date::setFromTimestamp(int nTimestamp) {
    ORV_TRACE("Date::setFromTimestamp");
    struct tm local = localTimeOf(nTimestamp);
    m_nDay = local.tm_mday;
    // struct tm counts months from 0 and years from 1900, so tm_mon 5 and tm_year 107 mean June
    // 2007.
    m_nMonth = local.tm_mon + 1;
    m_nYear = local.tm_year + 1900;
}

int Date::toTimestamp() const {
    ORV_TRACE("Date::toTimestamp");
    struct tm local = {};
    local.tm_mday = m_nDay;
    local.tm_mon = m_nMonth - 1;
    local.tm_year = m_nYear - 1900;
    // Midnight is read as standard time. Where summer time adds an hour, a July date therefore
    // gives 01:00 on the local clock, still the same day, and getDayOfWeek gets the right weekday.
    local.tm_isdst = 0;
    return static_cast<int>(mktime(&local));
}

int Date::getDayOfWeek() const {
    ORV_TRACE("Date::getDayOfWeek");
    return localTimeOf(toTimestamp()).tm_wday;
}

bool Date::isLeapYear(int nYear) {
    ORV_TRACE("Date::isLeapYear");
    return nYear % 400 == 0 || (nYear % 4 == 0 && nYear % 100 != 0);
}

int Date::getMonthLength(int nMonth, int nYear) {
    ORV_TRACE("Date::getMonthLength");
    static const int s_aLengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Guards the table index. normalize calls normalizeMonth before each lookup, so its months are
    // in range.
    ORV_ASSERT(nMonth >= 1 && nMonth <= 12);
    return nMonth == 2 && isLeapYear(nYear) ? 29 : s_aLengths[nMonth - 1];
}

bool Date::operator==(const Date& other) const {
    ORV_TRACE("Date::operator==");
    return m_nDay == other.m_nDay && m_nMonth == other.m_nMonth && m_nYear == other.m_nYear;
}

bool Date::operator>(const Date& other) const {
    ORV_TRACE("Date::operator>");
    if (m_nYear != other.m_nYear) {
        return m_nYear > other.m_nYear;
    }
    if (m_nMonth != other.m_nMonth) {
        return m_nMonth > other.m_nMonth;
    }
    return m_nDay > other.m_nDay;
}

void Date::persistTo(ObjectStreamer& os) const {
    ORV_TRACE("Date::persistTo");
    // The order and widths must match persistFrom. The casts keep 16 bits of the year and 8 bits
    // each of month and day.
    os.writeShort(static_cast<short>(m_nYear));
    os.writeByte(static_cast<unsigned char>(m_nMonth));
    os.writeByte(static_cast<unsigned char>(m_nDay));
}

void Date::persistFrom(ObjectStreamer& os) {
    ORV_TRACE("Date::persistFrom");
    // Reading into locals first means that a stream ending early throws before any field of the
    // date has changed.
    short nYear = 0;
    unsigned char nMonth = 0;
    unsigned char nDay = 0;
    os.readShort(nYear);
    os.readByte(nMonth);
    os.readByte(nDay);
    m_nYear = nYear;
    m_nMonth = nMonth;
    m_nDay = nDay;
    // The bytes can hold any value from 0 to 255; a month of 13, for instance, becomes January of
    // the next year.
    normalize();
}

void Date::normalizeMonth() {
    if (m_nMonth < 1 || m_nMonth > 12) {
        // Whole years, rounded toward minus infinity, in one step rather than a loop.
        int nYears = (m_nMonth - 1) / 12;
        // Integer division truncates toward zero, so a negative remainder needs one more year
        // back. Month 0 gives -1 / 12 = 0 with remainder -1, hence nYears = -1 and month 12 of the
        // year before.
        if ((m_nMonth - 1) % 12 < 0) {
            --nYears;
        }
        m_nMonth -= nYears * 12;
        m_nYear += nYears;
    }
}

void Date::normalize() {
    ORV_TRACE("Date::normalize");
    // The month has to be in range first, because getMonthLength asserts it.
    normalizeMonth();
    // Going back adds the length of the month just entered: day 0 of March 2008 becomes 0 + 29,
    // the 29th of February.
    while (m_nDay <= 0) {
        --m_nMonth;
        normalizeMonth();
        m_nDay += getMonthLength(m_nMonth, m_nYear);
    }
    // The length is looked up again after each carry. Day 61 of January 2007 becomes 61 - 31 = 30
    // in February, then 30 - 28 = 2 in March.
    for (int nLength = getMonthLength(m_nMonth, m_nYear); m_nDay > nLength;
         nLength = getMonthLength(m_nMonth, m_nYear)) {
        m_nDay -= nLength;
        ++m_nMonth;
        normalizeMonth();
    }
}

} // namespace ORV
