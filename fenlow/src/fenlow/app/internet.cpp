#include "fenlow/app/internet.h"

#include "fenlow/app/links.h"
#include "fenlow/platform/diskwriter.h"
#include "fenlow/platform/safefile.h"
#include "fenlow/platform/sysutil.h"
#include "orv2/error.h"
#include "orv2/file.h"
#include "orv2/memstream.h"
#include "orv2/tracevisit.h"
#include "orv2/zstream.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

using ORV::String;

namespace {

// Compression level of the report payload.
constexpr int kReportLevel = 2;
// Room for each prepared path, terminator included.
constexpr int kPathRoom = 4096;
// The longest path that is prepared (room is left for the suffixes).
constexpr int kMaxPathLength = 4000;
// The most of the log the crash record copies (its end).
constexpr off_t kMaxCopy = 4 * 1024 * 1024;

// Prepared by setCrashRecordPaths, read by writeCrashRecord. s_bPathsReady is cleared while
// the texts change, so a handler never reads a half-written path.
char s_szLog[kPathRoom];
char s_szReport[kPathRoom];
char s_szReportTemp[kPathRoom];
std::atomic<bool> s_bPathsReady{false};
std::atomic<bool> s_bKeepReport{false};

// A fixed buffer of text assembled without allocating, written to a descriptor.
class SafeText {
public:
    SafeText() : m_nLength(0) { m_szText[0] = 0; }
    SafeText& add(const char* pText) {
        for (const char* p = pText != nullptr ? pText : ""; *p != 0 && m_nLength < kRoom - 1; ++p) {
            m_szText[m_nLength++] = *p;
        }
        m_szText[m_nLength] = 0;
        return *this;
    }
    // nValue in base 10 or 16 (capitals), at least nDigits digits.
    SafeText& addNumber(long long nValue, int nBase, int nDigits) {
        unsigned long long nMagnitude = nValue < 0 ? 0ull - static_cast<unsigned long long>(nValue)
                                                   : static_cast<unsigned long long>(nValue);
        if (nBase == 16) {
            nMagnitude = static_cast<unsigned int>(nValue); // a code as "%X" prints it
        } else if (nValue < 0) {
            add("-");
        }
        char digits[32];
        int n = 0;
        do {
            digits[n++] = "0123456789ABCDEF"[nMagnitude % nBase];
            nMagnitude /= nBase;
        } while (nMagnitude != 0 && n < 32);
        while (n < nDigits && n < 32) {
            digits[n++] = '0';
        }
        char one[2] = {0, 0};
        while (n > 0) {
            one[0] = digits[--n];
            add(one);
        }
        return *this;
    }
    void writeTo(int fd) const {
        int nDone = 0;
        while (nDone < m_nLength) {
            ssize_t n = write(fd, m_szText + nDone, m_nLength - nDone);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                return;
            }
            nDone += static_cast<int>(n);
        }
    }

private:
    static constexpr int kRoom = 1024;
    char m_szText[kRoom];
    int m_nLength;
};

struct DumpTarget {
    int fd;
};

// One frame line of the crash dump.
void writeFrameLine(void* pContext, int nIndex, int nCount, const char* pName, const char* pFile, int nLine,
                    const char* pArg) {
    SafeText line;
    line.add("M: [").addNumber(nCount - 1 - nIndex, 10, 2).add("] ").add(pName).add(" [").add(pFile).add(" ");
    line.addNumber(nLine, 10, 1).add("]");
    if (pArg != nullptr && pArg[0] != 0) {
        line.add(" - ").add(pArg);
    }
    line.add("\n");
    line.writeTo(static_cast<DumpTarget*>(pContext)->fd);
}

// Copies the log's end into the pending report file through its temporary file, written with
// the program's disk writer. Null when the report is kept; else why not, for the log, and
// pPath is the file that failed.
const char* copyLogToReport(const char*& pPath) {
    // Opened without waiting: a pipe at the log's path must not hang the crash handler.
    int fdIn = open(s_szLog, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fdIn < 0) {
        pPath = s_szLog;
        return "cannot be read";
    }
    struct stat info;
    if (fstat(fdIn, &info) == 0 && info.st_size > kMaxCopy) {
        lseek(fdIn, info.st_size - kMaxCopy, SEEK_SET);
    }
    DiskWriter& disk = DiskWriter::current();
    bool bNotRegular = false;
    int fdOut = openReplacementFile(disk, s_szReportTemp, bNotRegular);
    pPath = s_szReportTemp;
    if (fdOut < 0) {
        close(fdIn);
        return bNotRegular ? "is not a regular file" : "cannot be created";
    }
    bool bOk = true;
    char buf[4096];
    for (;;) {
        ssize_t n = read(fdIn, buf, sizeof(buf));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            bOk = n == 0;
            break;
        }
        for (ssize_t nDone = 0; nDone < n && bOk;) {
            long m = disk.write(fdOut, buf + nDone, static_cast<size_t>(n - nDone));
            if (m < 0 && errno == EINTR) {
                continue;
            }
            bOk = m > 0;
            nDone += m > 0 ? m : 0;
        }
        if (!bOk) {
            break;
        }
    }
    close(fdIn);
    bOk = disk.sync(fdOut) == 0 && bOk;
    bOk = disk.close(fdOut) == 0 && bOk;
    if (!bOk) {
        unlink(s_szReportTemp);
        return "cannot be written";
    }
    if (rename(s_szReportTemp, s_szReport) != 0) {
        unlink(s_szReportTemp);
        pPath = s_szReport;
        return "cannot be replaced";
    }
    return nullptr;
}

} // namespace

String collectCrashLogText(const char* pLogPath) {
    ORV_TRACE("collectCrashLogText");
    FILE* pFile = pLogPath != nullptr ? ORV::File::openFile(pLogPath, "rb") : nullptr;
    if (pFile == nullptr) {
        return "(unable to read log)";
    }
    std::string sLog;
    char buf[4096];
    size_t n = 0;
    while ((n = std::fread(buf, 1, sizeof(buf), pFile)) > 0) {
        sLog.append(buf, n);
    }
    std::fclose(pFile);
    // Whole lines only; the start of each.
    std::string::size_type nStart = 0;
    int nLine = 0;
    int nStartupLine = 0;
    std::string::size_type nStartupAt = 0;
    std::string::size_type nEnd = 0;
    while ((nEnd = sLog.find('\n', nStart)) != std::string::npos) {
        if (std::string_view(sLog).substr(nStart, nEnd - nStart).find("== STARTUP ==") !=
            std::string_view::npos) {
            nStartupLine = nLine;
            nStartupAt = nStart;
        }
        nStart = nEnd + 1;
        ++nLine;
    }
    std::string sText = sLog.substr(nStartupAt, nStart - nStartupAt);
    return String::format("<%d>\n", nStartupLine) + String(sText.c_str(), static_cast<int>(sText.size()));
}

String buildCrashReportURL(const char* pBaseUrl, const String& sText) {
    ORV_TRACE("buildCrashReportURL");
    ORV::MemStream bytes;
    {
        ORV::ZStream zip(&bytes, kReportLevel);
        zip.writeString(sText.c_str());
        zip.finish();
    }
    String sEncoded = encodeBytes(reinterpret_cast<const unsigned char*>(bytes.getData()), bytes.size());
    return appendQuerySeparator(pBaseUrl) + "rpt=" + sEncoded;
}

String pendingReportPath(const char* pLogPath) {
    return String(pLogPath) + ".crash";
}

void setCrashRecordPaths(const char* pLogPath, bool bKeepReport) {
    ORV_TRACE("setCrashRecordPaths");
    s_bPathsReady.store(false);
    s_bKeepReport.store(bKeepReport);
    String sLog(pLogPath);
    if (sLog.length() == 0 || sLog.length() > kMaxPathLength) {
        return;
    }
    std::snprintf(s_szLog, sizeof(s_szLog), "%s", sLog.c_str());
    String sReport = pendingReportPath(sLog.c_str());
    std::snprintf(s_szReport, sizeof(s_szReport), "%s", sReport.c_str());
    std::snprintf(s_szReportTemp, sizeof(s_szReportTemp), "%s", (sReport + ".tmp").c_str());
    s_bPathsReady.store(true);
}

void writeCrashRecord(int nCode) {
    if (!s_bPathsReady.load()) {
        return;
    }
    // Opened without waiting, as the log's reader does.
    int fd = open(s_szLog, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0600);
    if (fd < 0) {
        return;
    }
    SafeText head;
    head.add("M: ** SIG ").addNumber(nCode, 10, 1).add(" [").addNumber(nCode, 16, 1).add("]");
    head.add("M: ----- Stack trace -----\n");
    head.writeTo(fd);
    DumpTarget target = {fd};
    ORV::visitLiveTrace(writeFrameLine, &target);
    SafeText tail;
    tail.add("**\n").add("M: == END ==\n").add("\n");
    if (s_bKeepReport.load()) {
        tail.add("U: Collecting log\n");
    }
    tail.writeTo(fd);
    const char* pPath = nullptr;
    const char* pNotKept = s_bKeepReport.load() ? copyLogToReport(pPath) : nullptr;
    if (pNotKept != nullptr) {
        SafeText why;
        why.add("U: Report not kept : ").add(pPath).add(" ").add(pNotKept).add("\n");
        why.writeTo(fd);
    }
    close(fd);
}
