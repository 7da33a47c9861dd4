#include "support/app_harness.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <ftw.h>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>

namespace qoxtest {

namespace {

int removeEntry(const char* pPath, const struct stat*, int, struct FTW*) {
    return std::remove(pPath);
}

} // namespace

void removeTree(const std::string& sPath) {
    nftw(sPath.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
}

std::string readFileBytes(const std::string& sPath) {
    std::ifstream in(sPath, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void writeFileBytes(const std::string& sPath, const std::string& sBytes) {
    std::ofstream out(sPath, std::ios::binary | std::ios::trunc);
    out << sBytes;
}

AppHarness::AppHarness() : m_pApp(nullptr), m_pPlatform(nullptr) {
    std::string sTemplate = std::string(QOX_TEST_OUT_DIR) + "/app-XXXXXX";
    std::vector<char> buf(sTemplate.begin(), sTemplate.end());
    buf.push_back('\0');
    if (mkdtemp(buf.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed under " + std::string(QOX_TEST_OUT_DIR));
    }
    m_sDir = buf.data();
    const char* pNames[] = {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME"};
    const char* pSubs[] = {"/home", "/data", "/config"};
    for (int i = 0; i < 3; ++i) {
        const char* pOld = std::getenv(pNames[i]);
        m_env.push_back({pNames[i], {pOld != nullptr, pOld != nullptr ? pOld : ""}});
        std::string sValue = m_sDir + pSubs[i];
        mkdir(sValue.c_str(), 0700);
        setenv(pNames[i], sValue.c_str(), 1);
    }
    GameApp::openLog(logPath().c_str());
    m_pApp = new GameApp();
    m_pPlatform = new FakePlatform(new FakeVideoDriver(), new FakeAudioDriver());
    m_pApp->setPlatform(m_pPlatform);
    m_pApp->useAudioDriver(m_pPlatform->m_pAudio, false, true);
    m_pApp->connectResourceCaches();
}

AppHarness::~AppHarness() {
    delete m_pApp;
    GameApp::closeLog();
    for (const auto& entry : m_env) {
        if (entry.second.first) {
            setenv(entry.first.c_str(), entry.second.second.c_str(), 1);
        } else {
            unsetenv(entry.first.c_str());
        }
    }
    removeTree(m_sDir);
}

ORV::MemoryResourceProvider* AppHarness::mount(const std::map<std::string, std::string>& files,
                                               bool bAtFront) {
    ORV::MemoryResourceProvider* pProvider = new ORV::MemoryResourceProvider();
    for (const auto& file : files) {
        ORV::SmartPtr<ORV::Resource> pRes(
            new ORV::Resource(static_cast<int>(file.second.size()), nullptr, true));
        std::copy(file.second.begin(), file.second.end(), pRes->getData());
        pProvider->add(file.first.c_str(), pRes);
    }
    m_pApp->addResourceProvider(pProvider, bAtFront);
    return pProvider;
}

std::string AppHarness::readLog() const {
    return readFileBytes(logPath());
}

} // namespace qoxtest
