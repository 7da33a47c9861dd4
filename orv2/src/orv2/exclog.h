// The exception log: one process-wide stream to which every exception is written at the
// moment it is made (before it is thrown or caught). Nothing is written while no log is set.
#pragma once

#include "orv2/refcount.h"
#include "orv2/stream.h"

namespace ORV {

// Replaces the log stream, releasing the previous one; an empty pointer stops the logging.
// Each exception made while a log is set writes, as plain text:
//   "---------------------\n"
//   "Exception in file <file>, line <line> : \n"
//   <message> "\n"
//   "---------------------\n"
// The class name written is always "Exception", also for subclasses. A failure of the log
// stream itself is not reported and never replaces the exception being made.
void setExceptionLog(SmartPtr<Stream> pLog);
// The current log stream; empty when none is set.
SmartPtr<Stream> getExceptionLog();

} // namespace ORV
