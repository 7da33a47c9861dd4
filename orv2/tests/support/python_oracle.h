// Runs Python 3 as an independent oracle for tests: the script gets the given environment
// additions (for example TZ) and its standard output comes back as text.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace qoxtest {

struct PythonResult {
    int nExitCode;       // the child's exit status; -1 when it could not be run or was killed
    std::string sOutput; // everything the script wrote to standard output
};

// Runs `python3 -c sScript arg...` with the variables of env set (name, value) on top of this
// process's environment. Standard error passes through to the test's output.
PythonResult runPython(const std::string& sScript, const std::vector<std::string>& args = {},
                       const std::vector<std::pair<std::string, std::string>>& env = {});

// Splits text at line feeds; a final line feed gives no empty last line.
std::vector<std::string> splitLines(const std::string& sText);

} // namespace qoxtest
