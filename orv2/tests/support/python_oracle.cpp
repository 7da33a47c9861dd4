/*
 * Runs Python in a forked child, gathers its standard output through a pipe until end of file,
 * then reaps it for the exit status. Running a file takes the same path, through a short inline
 * script that hands over to it.
 */
#include "support/python_oracle.h"

#include <cerrno>
#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>

namespace qoxtest {

PythonResult runPython(const std::string& sScript, const std::vector<std::string>& args,
                       const std::vector<std::pair<std::string, std::string>>& env) {
    PythonResult result{-1, std::string()};
    int aPipe[2];
    if (pipe(aPipe) != 0) {
        return result;
    }
    std::vector<std::string> argText{QOX_PYTHON, "-c", sScript};
    argText.insert(argText.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // The pointers refer into argText, so it must stay unchanged until execv.
    for (std::string& s : argText) {
        argv.push_back(&s[0]);
    }
    argv.push_back(nullptr);

    pid_t pid = fork();
    if (pid < 0) {
        close(aPipe[0]);
        close(aPipe[1]);
        return result;
    }
    if (pid == 0) {
        dup2(aPipe[1], STDOUT_FILENO);
        close(aPipe[0]);
        close(aPipe[1]);
        for (const auto& var : env) {
            setenv(var.first.c_str(), var.second.c_str(), 1);
        }
        execv(QOX_PYTHON, argv.data());
        // Reached only when execv fails; _exit skips the exit handlers and stdio buffers inherited
        // from the parent.
        _exit(127);
    }
    // While the parent holds a write end open, read would never report end of file.
    close(aPipe[1]);
    char aBuf[4096];
    for (;;) {
        ssize_t n = read(aPipe[0], aBuf, sizeof(aBuf));
        if (n > 0) {
            result.sOutput.append(aBuf, static_cast<size_t>(n));
        } else if (n == 0 || errno != EINTR) {
            break;
        }
    }
    close(aPipe[0]);
    int nStatus = 0;
    while (waitpid(pid, &nStatus, 0) < 0 && errno == EINTR) {
    }
    result.nExitCode = WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : -1;
    return result;
}

PythonResult runPythonFile(const std::string& sPath, const std::vector<std::string>& args) {
    std::vector<std::string> fileArgs{sPath};
    fileArgs.insert(fileArgs.end(), args.begin(), args.end());
    // Under -c, sys.argv[0] is "-c" and sPath follows; dropping the first entry puts the path at
    // index 0.
    return runPython(
        "import runpy, sys\nsys.argv = sys.argv[1:]\nrunpy.run_path(sys.argv[0], run_name='__main__')",
        fileArgs);
}

std::vector<std::string> splitLines(const std::string& sText) {
    std::vector<std::string> lines;
    size_t nStart = 0;
    // For "a\n", nStart becomes 2, the size, and the loop ends after "a"; "a\n\nb" keeps its empty
    // middle line.
    while (nStart < sText.size()) {
        size_t nEnd = sText.find('\n', nStart);
        if (nEnd == std::string::npos) {
            nEnd = sText.size();
        }
        lines.push_back(sText.substr(nStart, nEnd - nStart));
        nStart = nEnd + 1;
    }
    return lines;
}

} // namespace qoxtest
