/*
 * Redirects the per-user folders through environment variables and records the old values so they
 * can be put back. The constructor uses the same setEnv as the tests, so one list undoes both.
 */
#include "support/user_folders.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace qoxtest {

UserFolders::UserFolders() : m_dir("user") {
    // Without a root the paths below would not lie in a temporary folder, so the test run stops
    // here.
    if (m_dir.path().empty()) {
        std::abort();
    }
    mkdir(path("home").c_str(), 0700);
    setEnv("HOME", path("home").c_str());
    setEnv("XDG_DATA_HOME", path("data").c_str());
    setEnv("XDG_CONFIG_HOME", path("config").c_str());
}

UserFolders::~UserFolders() {
    // Newest first, because a name can be recorded twice: if HOME was changed again by a test, the
    // constructor's older record is applied last and wins.
    for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) {
        if (it->second.first) {
            setenv(it->first.c_str(), it->second.second.c_str(), 1);
        } else {
            unsetenv(it->first.c_str());
        }
    }
}

void UserFolders::setEnv(const char* pName, const char* pValue) {
    const char* pOld = std::getenv(pName);
    // The flag keeps an unset variable apart from one set to an empty text. The old value is
    // copied before setenv can invalidate the pointer.
    m_saved.emplace_back(pName, std::make_pair(pOld != nullptr, std::string(pOld != nullptr ? pOld : "")));
    if (pValue != nullptr) {
        setenv(pName, pValue, 1);
    } else {
        unsetenv(pName);
    }
}

std::vector<std::string> listFolder(const std::string& sPath) {
    std::vector<std::string> names;
    if (DIR* pDir = opendir(sPath.c_str())) {
        while (dirent* pEntry = readdir(pDir)) {
            if (std::strcmp(pEntry->d_name, ".") != 0 && std::strcmp(pEntry->d_name, "..") != 0) {
                names.push_back(pEntry->d_name);
            }
        }
        closedir(pDir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace qoxtest
