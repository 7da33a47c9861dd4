// A fresh folder for one test (mkdtemp under the build tree's test-output folder, or /tmp when
// that is missing), removed with everything in it when the object goes.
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

// Writes sBytes to sPath (created or truncated); false when that fails.
bool writeFileBytes(const std::string& sPath, const std::string& sBytes);
// The whole content of sPath; empty when it cannot be read.
std::string readFileBytes(const std::string& sPath);

} // namespace qoxtest
