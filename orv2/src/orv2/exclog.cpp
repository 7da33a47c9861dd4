#include "orv2/exclog.h"

#include <cstdio>

namespace ORV {

namespace {

const char* const kSeparator = "---------------------\n";

// Holds the log stream for the life of the process; when the program exits it unhooks the
// exception constructor before the stream is released.
struct ExceptionLogHolder {
    SmartPtr<Stream> pLog; // the current log, empty when none is set
    bool bWriting = false; // an entry is being written: exceptions made meanwhile are not logged
    ~ExceptionLogHolder() {
        setExceptionHook(nullptr);
        pLog = nullptr;
    }
};

ExceptionLogHolder& holder() {
    static ExceptionLogHolder s_holder;
    return s_holder;
}

void writeEntry(Stream& log, const Exception& e) {
    char pLine[32];
    std::snprintf(pLine, sizeof pLine, ", line %d : \n", e.getLine());
    log.writeText(kSeparator);
    log.writeText("Exception");
    log.writeText(" in file ");
    log.writeText(e.getFile());
    log.writeText(pLine);
    log.writeText(e.getMessage());
    log.writeText("\n");
    log.writeText(kSeparator);
}

// Runs inside every Exception constructor while a log is set.
void logException(const Exception& e) {
    ExceptionLogHolder& h = holder();
    if (h.bWriting || isNULL(h.pLog)) {
        return;
    }
    // Keep the stream alive even if writing to it replaces the log.
    SmartPtr<Stream> pLog = h.pLog;
    h.bWriting = true;
    try {
        writeEntry(*pLog, e);
    } catch (...) {
        // A broken log must not turn one error into another.
    }
    h.bWriting = false;
}

} // namespace

void setExceptionLog(SmartPtr<Stream> pLog) {
    ORV_TRACE("setExceptionLog");
    ExceptionLogHolder& h = holder();
    h.pLog = pLog;
    setExceptionHook(notNULL(h.pLog) ? &logException : nullptr);
}

SmartPtr<Stream> getExceptionLog() {
    ORV_TRACE("getExceptionLog");
    return holder().pLog;
}

} // namespace ORV
