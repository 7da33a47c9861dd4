#include "orv2/date.h"

#include "orv2/error.h"
#include "orv2/memstream.h"
#include "orv2/random.h"
#include "orv2/stream.h"

#include "support/python_oracle.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <ctime>
#include <sstream>
#include <string>
#include <vector>

using namespace ORV;

namespace {

// Zones on both sides of UTC and in both hemispheres; the C library and Python read the same
// zone files.
const char* const kZones[] = {"Europe/Berlin", "America/New_York", "Pacific/Auckland"};

// Sets TZ for this process for the lifetime of the object.
class ZoneScope {
public:
    explicit ZoneScope(const char* pZone) {
        const char* pOld = getenv("TZ");
        m_bHadOld = pOld != nullptr;
        if (m_bHadOld) {
            m_sOld = pOld;
        }
        setenv("TZ", pZone, 1);
        tzset();
    }
    ~ZoneScope() {
        if (m_bHadOld) {
            setenv("TZ", m_sOld.c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }

private:
    bool m_bHadOld;
    std::string m_sOld;
};

std::string text(const Date& d) {
    std::ostringstream out;
    out << d.getYear() << "-" << d.getMonth() << "-" << d.getDay();
    return out.str();
}

// Answers queries with Python's datetime in the zone, one output line per query:
//   ts T        -> the local date of timestamp T as Y-M-D
//   mk Y M D    -> the timestamp of that date's midnight in the zone's standard time
//   dow Y M D   -> the weekday, 0 Sunday .. 6 Saturday
//   norm Y M D  -> the date D - 1 days after the first of month M of year Y, where a month
//                  outside 1..12 counts whole years from Y
const char* const kOracle = R"(
import sys, calendar
from datetime import date, datetime, timedelta
from zoneinfo import ZoneInfo
zone = ZoneInfo(sys.argv[1])
for q in sys.argv[2:]:
    f = q.split()
    if f[0] == 'ts':
        d = datetime.fromtimestamp(int(f[1]), zone).date()
        print(f'{d.year}-{d.month}-{d.day}')
    elif f[0] == 'mk':
        local = datetime(int(f[1]), int(f[2]), int(f[3]), tzinfo=zone)
        standard = local.utcoffset() - local.dst()
        print(calendar.timegm(local.timetuple()) - int(standard.total_seconds()))
    elif f[0] == 'dow':
        print(date(int(f[1]), int(f[2]), int(f[3])).isoweekday() % 7)
    elif f[0] == 'norm':
        y, m, d = int(f[1]), int(f[2]), int(f[3])
        y += (m - 1) // 12
        m = (m - 1) % 12 + 1
        r = date(y, m, 1) + timedelta(days=d - 1)
        print(f'{r.year}-{r.month}-{r.day}')
)";

std::vector<std::string> askPython(const char* pZone, const std::vector<std::string>& queries) {
    std::vector<std::string> args{pZone};
    args.insert(args.end(), queries.begin(), queries.end());
    qoxtest::PythonResult py = qoxtest::runPython(kOracle, args);
    EXPECT_EQ(py.nExitCode, 0) << "python3 failed";
    std::vector<std::string> lines = qoxtest::splitLines(py.sOutput);
    EXPECT_EQ(lines.size(), queries.size());
    lines.resize(queries.size());
    return lines;
}

std::string ymd(const char* pKind, int nYear, int nMonth, int nDay) {
    std::ostringstream out;
    out << pKind << " " << nYear << " " << nMonth << " " << nDay;
    return out.str();
}

// The persisted bytes of d written through an object stream, without the header byte.
std::string persisted(const Date& d, bool bLittleEndian) {
    MemStream* pMem = new MemStream();
    pMem->setLittleEndian(bLittleEndian);
    {
        ObjectStreamer os(pMem, false);
        d.persistTo(os);
    }
    std::string sBytes(pMem->getData() + 1, pMem->getData() + pMem->size());
    delete pMem;
    return sBytes;
}

Date readBack(const std::string& sBytes, bool bLittleEndian) {
    std::string sAll = std::string(1, '\x05') + sBytes;
    MemStream* pMem = new MemStream(sAll.data(), static_cast<int>(sAll.size()));
    pMem->setLittleEndian(bLittleEndian);
    Date d(0, 0, 0);
    ObjectStreamer os(pMem, true);
    d.persistFrom(os);
    return d;
}

} // namespace

TEST(Date, TimestampsMatchPythonInSeveralZones) {
    const int timestamps[] = {0,          -1,         631152000,  631151999,   1893456000,
                              1174784399, 1174784400, 1193533199, 1193533200,  1173596400,
                              1700000000, 2147483647, INT_MIN,    -86400 * 365};
    for (const char* pZone : kZones) {
        ZoneScope zone(pZone);
        std::vector<std::string> queries;
        for (int t : timestamps) {
            queries.push_back("ts " + std::to_string(t));
        }
        std::vector<std::string> expected = askPython(pZone, queries);
        for (size_t i = 0; i < queries.size(); ++i) {
            EXPECT_EQ(text(Date(timestamps[i])), expected[i]) << pZone << " " << queries[i];
        }
    }
}

TEST(Date, MidnightTimestampsAndWeekdaysMatchPython) {
    // Around daylight-saving changes of the three zones, leap days and the ends of the range.
    struct Ymd {
        int y, m, d;
    };
    const Ymd dates[] = {{1970, 1, 1},  {1990, 1, 1},  {2007, 3, 25},  {2007, 3, 26}, {2007, 10, 28},
                         {2007, 3, 11}, {2007, 11, 4}, {2008, 2, 29},  {2020, 7, 15}, {2023, 9, 24},
                         {2023, 4, 2},  {2030, 1, 1},  {2037, 12, 31}, {1960, 6, 30}, {2000, 2, 29}};
    for (const char* pZone : kZones) {
        ZoneScope zone(pZone);
        std::vector<std::string> queries;
        for (const Ymd& x : dates) {
            queries.push_back(ymd("mk", x.y, x.m, x.d));
            queries.push_back(ymd("dow", x.y, x.m, x.d));
        }
        std::vector<std::string> expected = askPython(pZone, queries);
        for (size_t i = 0; i < sizeof(dates) / sizeof(dates[0]); ++i) {
            Date d(dates[i].d, dates[i].m, dates[i].y);
            EXPECT_EQ(std::to_string(d.toTimestamp()), expected[2 * i]) << pZone << " " << queries[2 * i];
            EXPECT_EQ(std::to_string(d.getDayOfWeek()), expected[2 * i + 1])
                << pZone << " " << queries[2 * i];
            EXPECT_EQ(Date(d.toTimestamp()), d) << pZone << " " << queries[2 * i];
        }
    }
}

TEST(Date, TodayIsClampedToTheSupportedRange) {
    // The clamp works on UTC seconds, the date is local: east of UTC the ends are 1990-01-01
    // and 2030-01-01, in New York they fall on the evening before.
    struct Case {
        long long nClock;
        const char* pBerlin;
        const char* pNewYork;
    };
    const Case cases[] = {
        {0, "1990-1-1", "1989-12-31"},
        {631151999, "1990-1-1", "1989-12-31"},
        {1700000000, "2023-11-14", "2023-11-14"},
        {1893456000, "2030-1-1", "2029-12-31"},
        {2000000000, "2030-1-1", "2029-12-31"},
        {-5, "2030-1-1", "2029-12-31"},               // as unsigned 32 bits: far in the future
        {4294967296LL + 5, "1990-1-1", "1989-12-31"}, // the low 32 bits are 5
    };
    for (const Case& c : cases) {
        Date d(0, 0, 0);
        {
            ZoneScope zone("Europe/Berlin");
            d.setTodayAt(c.nClock);
            EXPECT_EQ(text(d), c.pBerlin) << c.nClock;
        }
        {
            ZoneScope zone("America/New_York");
            d.setTodayAt(c.nClock);
            EXPECT_EQ(text(d), c.pNewYork) << c.nClock;
        }
    }
}

TEST(Date, TodayIsTheDateOfTheClock) {
    for (const char* pZone : kZones) {
        ZoneScope zone(pZone);
        // The clock may tick while the date is made: it is the date of one of the two reads.
        time_t t0 = time(nullptr);
        Date today;
        time_t t1 = time(nullptr);
        Date before(static_cast<int>(t0));
        Date after(static_cast<int>(t1));
        EXPECT_TRUE(today == before || today == after)
            << pZone << ": " << text(today) << " for " << text(before) << " .. " << text(after);
    }
}

TEST(Date, ArithmeticNormalisesLikeTheCalendar) {
    struct Case {
        int d, m, y;
        char op; // 'a' addDays, 'm' setMonth, 'd' setDay
        int n;
        const char* pExpected;
    };
    const Case cases[] = {
        {31, 1, 2007, 'a', 1, "2007-2-1"},    {28, 2, 2008, 'a', 1, "2008-2-29"},
        {1, 3, 2007, 'a', -1, "2007-2-28"},   {1, 1, 2007, 'm', 13, "2008-1-1"},
        {31, 12, 2011, 'a', 60, "2012-2-29"}, {1, 1, 2007, 'm', 0, "2006-12-1"},
        {1, 1, 2007, 'm', -12, "2005-12-1"},  {31, 1, 2007, 'm', 2, "2007-3-3"},
        {15, 6, 2007, 'd', 0, "2007-5-31"},   {15, 6, 2007, 'd', 61, "2007-7-31"},
        {1, 3, 1900, 'a', -1, "1900-2-28"},   {1, 3, 2000, 'a', -1, "2000-2-29"},
        {5, 5, 2007, 'a', 0, "2007-5-5"},     {1, 1, 2000, 'a', 366, "2001-1-1"},
    };
    for (const Case& c : cases) {
        Date d(c.d, c.m, c.y);
        if (c.op == 'a') {
            d.addDays(c.n);
        } else if (c.op == 'm') {
            d.setMonth(c.n);
        } else {
            d.setDay(c.n);
        }
        EXPECT_EQ(text(d), c.pExpected) << c.d << "." << c.m << "." << c.y << " " << c.op << c.n;
    }

    // Many random moves and unnormalised fields, checked against Python's calendar.
    Random r;
    r.seed(1234);
    struct Move {
        int d, m, y, nAdd;
    };
    std::vector<Move> moves;
    std::vector<std::string> queries;
    for (int i = 0; i < 300; ++i) {
        Move mv{r.nextInt(-40, 70), r.nextInt(-30, 40), r.nextInt(1905, 2095), r.nextInt(-3000, 3000)};
        moves.push_back(mv);
        queries.push_back(ymd("norm", mv.y, mv.m, mv.d + mv.nAdd));
    }
    std::vector<std::string> expected = askPython("UTC", queries);
    for (size_t i = 0; i < moves.size(); ++i) {
        Date d(moves[i].d, moves[i].m, moves[i].y);
        d.addDays(moves[i].nAdd);
        EXPECT_EQ(text(d), expected[i]) << queries[i];
    }
}

TEST(Date, FieldsAndComparison) {
    Date raw(40, 14, 2007); // kept as given until something normalises
    EXPECT_EQ(raw.getDay(), 40);
    EXPECT_EQ(raw.getMonth(), 14);
    raw.setYear(1999);
    EXPECT_EQ(text(raw), "1999-14-40");

    const Date mid(15, 6, 2007);
    EXPECT_TRUE(mid > Date(1, 7, 2006));
    EXPECT_TRUE(mid < Date(1, 1, 2008));
    EXPECT_TRUE(mid > Date(14, 6, 2007));
    EXPECT_TRUE(mid < Date(1, 7, 2007));
    EXPECT_FALSE(mid > Date(15, 6, 2007));
    EXPECT_FALSE(mid < Date(15, 6, 2007));
    EXPECT_TRUE(mid == Date(15, 6, 2007));
    EXPECT_FALSE(mid != Date(15, 6, 2007));
    EXPECT_TRUE(mid != Date(16, 6, 2007));

    struct Leap {
        int nYear;
        bool bLeap;
    };
    for (Leap c : {Leap{1900, false}, Leap{2000, true}, Leap{2004, true}, Leap{2007, false},
                   Leap{2100, false}, Leap{2400, true}}) {
        EXPECT_EQ(Date(1, 1, c.nYear).isLeapYear(), c.bLeap) << c.nYear;
    }
}

TEST(Date, PersistedForm) {
    EXPECT_EQ(persisted(Date(5, 3, 2007), true), std::string("\xD7\x07\x03\x05", 4));
    EXPECT_EQ(persisted(Date(5, 3, 2007), false), std::string("\x07\xD7\x03\x05", 4));
    EXPECT_EQ(readBack(std::string("\xD7\x07\x03\x05", 4), true), Date(5, 3, 2007));
    EXPECT_EQ(readBack(std::string("\x07\xD7\x03\x05", 4), false), Date(5, 3, 2007));
    // Normalised after reading: month 13 of 2007, day 0.
    EXPECT_EQ(text(readBack(std::string("\xD7\x07\x0D\x00", 4), true)), "2007-12-31");
    EXPECT_THROW(readBack(std::string("\xD7\x07\x03", 3), true), BadStreamFormatException);

    // Through the object-pointer form, shared identity and all.
    MemStream* pMem = new MemStream();
    Date* pDate = new Date(29, 2, 2008);
    {
        ObjectStreamer os(pMem, false);
        writeObjectPtr(os, pDate);
        writeObjectPtr(os, pDate);
    }
    delete pDate;
    MemStream* pReader = pMem->createReader(); // a view of pMem's bytes
    ObjectStreamer is(pReader, true);
    Date* pA = nullptr;
    Date* pB = nullptr;
    readObjectPtr(is, pA);
    readObjectPtr(is, pB);
    ASSERT_NE(pA, nullptr);
    EXPECT_EQ(pA, pB);
    EXPECT_EQ(*pA, Date(29, 2, 2008));
    delete pA;
    delete pMem;
}
