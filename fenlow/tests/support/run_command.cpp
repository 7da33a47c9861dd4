/*
 * Runs shell commands and returns their output as raw bytes, with hex conversions for passing
 * binary data as text.
 */
#include "support/run_command.h"

#include <cctype>
#include <cstdio>

namespace qoxtest {

std::string runCommand(const std::string& sCommand) {
    std::string sOut;
    FILE* pPipe = popen(sCommand.c_str(), "r");
    if (pPipe == nullptr) {
        return sOut;
    }
    char buf[4096];
    size_t n = 0;
    // Appending by count keeps zero bytes in the output intact.
    while ((n = fread(buf, 1, sizeof(buf), pPipe)) > 0) {
        sOut.append(buf, n);
    }
    pclose(pPipe);
    return sOut;
}

std::string runPython(const std::string& sScript, const std::string& sArgs) {
    // sArgs reaches the shell as it stands, so the caller must quote spaces and special
    // characters.
    return runCommand(std::string(QOX_PYTHON) + " -B " + std::string(QOX_SOURCE_DIR) + "/" + sScript + " " +
                      sArgs);
}

std::string toHex(const std::string& sBytes) {
    static const char* const kDigits = "0123456789abcdef";
    std::string sOut;
    // unsigned char keeps bytes from 0x80 up positive, so c >> 4 stays a valid index.
    for (unsigned char c : sBytes) {
        sOut += kDigits[c >> 4];
        sOut += kDigits[c & 15];
    }
    return sOut;
}

std::string fromHex(const std::string& sHex) {
    std::string sOut;
    // An odd last digit is dropped: "616" gives "a", and "6162zz" gives "ab".
    for (size_t i = 0; i + 1 < sHex.size() && std::isxdigit(static_cast<unsigned char>(sHex[i])) &&
                       std::isxdigit(static_cast<unsigned char>(sHex[i + 1]));
         i += 2) {
        sOut += static_cast<char>(std::stoi(sHex.substr(i, 2), nullptr, 16));
    }
    return sOut;
}

} // namespace qoxtest
