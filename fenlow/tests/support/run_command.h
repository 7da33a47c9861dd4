// Runs helper programs of the tests (the independent Python readers and writers of the file
// formats) and collects what they print.
#pragma once

#include <string>

namespace qoxtest {

// The standard output of the shell command (standard error is not captured); "" when it could
// not be started.
std::string runCommand(const std::string& sCommand);
// runCommand of "<QOX_PYTHON> -B <repository>/<sScript> <sArgs>" (sScript relative to the repository;
// -B: no bytecode files in the source tree).
std::string runPython(const std::string& sScript, const std::string& sArgs);

// Bytes as lower-case hex digits, and back (the helper programs pass bytes as hex); fromHex
// stops at the first pair that is not hex.
std::string toHex(const std::string& sBytes);
std::string fromHex(const std::string& sHex);

} // namespace qoxtest
