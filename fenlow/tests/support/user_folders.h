// The one redirection of the per-user folders for tests: for the object's lifetime HOME
// becomes <root>/home, XDG_DATA_HOME <root>/data and XDG_CONFIG_HOME <root>/config, <root> a
// fresh temporary folder (TempDir: under TMPDIR, else /tmp; only the home folder is made, the
// code under test makes the others). The previous values come back and the folder goes, with
// everything in it, when the object goes.
#pragma once

#include "support/temp_dir.h"

#include <string>
#include <utility>
#include <vector>

namespace qoxtest {

class UserFolders {
public:
    UserFolders();
    ~UserFolders();
    UserFolders(const UserFolders&) = delete;
    UserFolders& operator=(const UserFolders&) = delete;

    // The temporary folder holding the three, without a trailing "/".
    const std::string& root() const { return m_dir.path(); }
    // root() followed by "/" and sRelative.
    std::string path(const std::string& sRelative) const { return m_dir.file(sRelative); }

    // Sets (or, for a null value, unsets) an environment variable until the object goes.
    void setEnv(const char* pName, const char* pValue);

private:
    TempDir m_dir;                                                             // the temporary folder
    std::vector<std::pair<std::string, std::pair<bool, std::string>>> m_saved; // name, (was set, old value)
};

// The names in the folder sPath, "." and ".." left out, sorted; empty when it cannot be read.
std::vector<std::string> listFolder(const std::string& sPath);

} // namespace qoxtest
