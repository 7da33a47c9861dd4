// The one way the tests of every layer run Python 3 as an independent oracle: the script gets
// the given environment additions (for example TZ) and its exit status and standard output come
// back; callers check the status, so a script that fails cannot pass for one that printed
// nothing.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace qoxtest {

struct PythonResult {
    int nExitCode;       // the child's exit status; -1 when it could not be run or was killed
    std::string sOutput; // everything the script wrote to standard output
};

// Runs `<QOX_PYTHON> -c sScript arg...` (QOX_PYTHON: the interpreter the build chose) with the
// variables of env set (name, value) on top of this process's environment. Standard error passes
// through to the test's output.
PythonResult runPython(const std::string& sScript, const std::vector<std::string>& args = {},
                       const std::vector<std::pair<std::string, std::string>>& env = {});

// Runs the Python file at sPath as `python3 sPath arg...` would.
PythonResult runPythonFile(const std::string& sPath, const std::vector<std::string>& args = {});

// Splits text at line feeds; a final line feed gives no empty last line.
std::vector<std::string> splitLines(const std::string& sText);

} // namespace qoxtest
