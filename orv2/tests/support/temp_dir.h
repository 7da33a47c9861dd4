// Scratch folders and files for the tests of every layer: a fresh folder for one test (made
// under TMPDIR, else /tmp), removed with everything in it when the object goes; whole-file
// reads and writes.
#pragma once

#include <string>

namespace qoxtest {

class TempDir {
public:
    explicit TempDir(const char* pTag = "t");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // The folder, without a trailing "/".
    const std::string& path() const { return m_sPath; }
    // The folder followed by "/" and sName.
    std::string file(const std::string& sName) const { return m_sPath + "/" + sName; }

private:
    std::string m_sPath; // the folder made; empty when mkdtemp failed
};

// Removes a folder and everything in it.
void removeTree(const std::string& sPath);
// Writes sBytes to sPath (created or truncated); false when that fails.
bool writeFileBytes(const std::string& sPath, const std::string& sBytes);
// The whole content of sPath; empty when it cannot be read.
std::string readFileBytes(const std::string& sPath);

} // namespace qoxtest
