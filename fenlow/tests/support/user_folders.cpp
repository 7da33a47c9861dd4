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

UserFolders::UserFolders() {
    std::string sTemplate = std::string(QOX_TEST_OUT_DIR) + "/user-XXXXXX";
    std::vector<char> name(sTemplate.begin(), sTemplate.end());
    name.push_back('\0');
    if (mkdtemp(name.data()) == nullptr) {
        std::abort();
    }
    m_sRoot = name.data();
    mkdir(path("home").c_str(), 0700);
    setEnv("HOME", path("home").c_str());
    setEnv("XDG_DATA_HOME", path("data").c_str());
    setEnv("XDG_CONFIG_HOME", path("config").c_str());
}

UserFolders::~UserFolders() {
    for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) {
        if (it->second.first) {
            setenv(it->first.c_str(), it->second.second.c_str(), 1);
        } else {
            unsetenv(it->first.c_str());
        }
    }
    std::error_code error;
    std::filesystem::remove_all(m_sRoot, error);
}

void UserFolders::setEnv(const char* pName, const char* pValue) {
    const char* pOld = std::getenv(pName);
    m_saved.emplace_back(pName, std::make_pair(pOld != nullptr, std::string(pOld != nullptr ? pOld : "")));
    if (pValue != nullptr) {
        setenv(pName, pValue, 1);
    } else {
        unsetenv(pName);
    }
}

bool writeTextFile(const std::string& sPath, const std::string& sText) {
    FILE* pFile = std::fopen(sPath.c_str(), "wb");
    if (pFile == nullptr) {
        return false;
    }
    bool bOk = std::fwrite(sText.data(), 1, sText.size(), pFile) == sText.size();
    return std::fclose(pFile) == 0 && bOk;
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
