// The settings file on disk: byte for byte what an independent Python reader expects (and
// files written by its writer in the current and both older byte orders load), a kill at any
// moment of a save leaves the old or the new file whole, failed writes are reported and keep
// the old file, and a damaged file is kept beside the clean one that replaces it.
#include "fenlow/app/gameapp.h"

#include "orv2/error.h"
#include "support/app_harness.h"
#include "support/run_command.h"
#include "support/virtual_platform.h"

#include <gtest/gtest.h>

#include <csignal>
#include <map>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using qoxtest::TempUser;
using qoxtest::VirtualPlatform;

using qoxtest::fromHex;
using qoxtest::toHex;

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

const char* const kTool = "fenlow/tests/support/settings_file.py";

// The pairs of a settings file in file order, read by the Python reader ("" output when it
// finds the file wrong).
Pairs pythonRead(const std::string& sPath) {
    std::istringstream lines(qoxtest::runPython(kTool, "check " + sPath + " 2>/dev/null"));
    Pairs pairs;
    std::string sKey, sValue;
    std::string sLine;
    while (std::getline(lines, sLine)) {
        std::istringstream fields(sLine);
        sKey.clear();
        sValue.clear();
        fields >> sKey >> sValue;
        pairs.emplace_back(fromHex(sKey), fromHex(sValue));
    }
    return pairs;
}

void pythonWrite(const std::string& sPath, const char* pForm, const Pairs& pairs) {
    std::string sArgs = "write " + sPath + " " + pForm;
    for (const auto& pair : pairs) {
        sArgs += " " + toHex(pair.first) + "=" + toHex(pair.second);
    }
    qoxtest::runPython(kTool, sArgs);
}

class SettingsFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_pApp = new GameApp();
        m_pApp->setPlatform(new VirtualPlatform());
    }
    void TearDown() override { delete m_pApp; }

    std::string file() const { return GameApp::getConfigFile().c_str(); }
    std::map<std::string, std::string> table() {
        std::map<std::string, std::string> result;
        // Every key the tests use is in one of these lists.
        for (const char* pKey :
             {"Fullscreen", "SoundVolume", "MusicVolume", "Binary", "Empty", "Long", "Name", "Round"}) {
            if (m_pApp->hasSetting(pKey)) {
                result[pKey] = m_pApp->getSetting(pKey);
            }
        }
        return result;
    }

    TempUser m_user;
    GameApp* m_pApp = nullptr;
};

TEST_F(SettingsFileTest, FileIsByteForByteWhatThePythonReaderExpects) {
    std::string sBinary;
    for (int c = 1; c < 256; ++c) {
        sBinary += static_cast<char>(c);
    }
    m_pApp->loadSettings();
    m_pApp->setSetting("Binary", sBinary.c_str());
    m_pApp->setSetting("Empty", "");
    m_pApp->setSetting("Long", std::string(70000, 'x').c_str());
    m_pApp->writeSettings();

    Pairs pairs = pythonRead(file());
    ASSERT_EQ(6u, pairs.size());
    std::map<std::string, std::string> read(pairs.begin(), pairs.end());
    EXPECT_EQ(table(), read);
}

TEST_F(SettingsFileTest, FilesOfThePythonWriterLoadInEveryForm) {
    const Pairs pairs = {{"Name", "Rovia \x01\xff"}, {"SoundVolume", "17"}, {"Round", "3"}};
    struct Case {
        const char* pForm;
        int nBadConfigLines; // the big-endian form loads at the second attempt
    };
    for (const Case& c : {Case{"current", 0}, Case{"little", 0}, Case{"big", 1}}) {
        SCOPED_TRACE(c.pForm);
        pythonWrite(file(), c.pForm, pairs);
        int nBefore = qoxtest::countOf(m_user.log(), "G: ** Bad config, using defaults **\n");
        testing::internal::CaptureStderr();
        m_pApp->loadSettings();
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(c.nBadConfigLines,
                  qoxtest::countOf(m_user.log(), "G: ** Bad config, using defaults **\n") - nBefore);
        EXPECT_EQ(table(), (std::map<std::string, std::string>{{"Fullscreen", "TRUE"},
                                                               {"MusicVolume", "255"},
                                                               {"Name", "Rovia \x01\xff"},
                                                               {"Round", "3"},
                                                               {"SoundVolume", "17"}}));
    }
}

TEST_F(SettingsFileTest, AKillAtAnyMomentOfASaveLeavesOneWholeFile) {
    // Two tables whose files differ in every pair and are large enough that a save takes a
    // while; the child saves them in turn until it is killed.
    const std::string sA(200000, 'a');
    const std::string sB(150000, 'b');
    m_pApp->setSetting("Round", "A");
    m_pApp->setSetting("Long", sA.c_str());
    m_pApp->writeSettings();
    unsigned nSeed = 12345;
    for (int nKill = 0; nKill < 40; ++nKill) {
        pid_t nChild = fork();
        ASSERT_GE(nChild, 0);
        if (nChild == 0) {
            for (int i = 0;; ++i) {
                m_pApp->setSetting("Round", i % 2 == 0 ? "B" : "A");
                m_pApp->setSetting("Long", i % 2 == 0 ? sB.c_str() : sA.c_str());
                m_pApp->writeSettings();
            }
        }
        nSeed = nSeed * 1103515245u + 12345u;
        usleep(1000 + (nSeed >> 8) % 30000);
        kill(nChild, SIGKILL);
        waitpid(nChild, nullptr, 0);

        m_pApp->clearSettings();
        int nBefore = qoxtest::countOf(m_user.log(), "Bad config");
        m_pApp->loadSettingsFrom(file().c_str());
        ASSERT_EQ(nBefore, qoxtest::countOf(m_user.log(), "Bad config")) << "after kill " << nKill;
        std::string sRound = m_pApp->getSetting("Round");
        ASSERT_EQ(sRound == "A" ? sA : sB, std::string(m_pApp->getSetting("Long"))) << sRound;
    }
}

TEST_F(SettingsFileTest, FailedWritesAreReportedAndKeepTheOldFile) {
    m_pApp->setSetting("Round", "old");
    m_pApp->writeSettings();
    const std::string sOld = qoxtest::readFileBytes(file());
    m_pApp->setSetting("Round", "new");

    EXPECT_NE("(no exception)",
              qoxtest::thrownMessage<ORV::FileAccessException>([&] { m_pApp->saveSettingsTo("/dev/full"); }));

    // A folder that cannot be written: made read-only for an ordinary user; root, whom modes
    // do not stop, saves from a child that gave its rights up.
    std::string sFolder = m_user.folders().path("data/Fenlow");
    ASSERT_EQ(0, chmod(m_user.folders().root().c_str(), 0755));
    ASSERT_EQ(0, chmod(m_user.folders().path("data").c_str(), 0755));
    ASSERT_EQ(0, chmod(sFolder.c_str(), 0555));
    const std::string sFile = file();
    std::string sMessage;
    if (geteuid() != 0) {
        sMessage =
            qoxtest::thrownMessage<ORV::FileAccessException>([&] { m_pApp->saveSettingsTo(sFile.c_str()); });
    } else {
        int nPipe[2];
        ASSERT_EQ(0, pipe(nPipe));
        pid_t nChild = fork();
        ASSERT_GE(nChild, 0);
        if (nChild == 0) {
            close(nPipe[0]);
            std::string sChild = setgid(65534) == 0 && setuid(65534) == 0
                                     ? qoxtest::thrownMessage<ORV::FileAccessException>(
                                           [&] { m_pApp->saveSettingsTo(sFile.c_str()); })
                                     : std::string("(could not drop rights)");
            ssize_t nWritten = write(nPipe[1], sChild.data(), sChild.size());
            _exit(nWritten == static_cast<ssize_t>(sChild.size()) ? 0 : 1);
        }
        close(nPipe[1]);
        char buf[1024];
        ssize_t n = 0;
        while ((n = read(nPipe[0], buf, sizeof(buf))) > 0) {
            sMessage.append(buf, static_cast<size_t>(n));
        }
        close(nPipe[0]);
        waitpid(nChild, nullptr, 0);
    }
    chmod(sFolder.c_str(), 0700);
    EXPECT_NE(std::string::npos, sMessage.find("config.dat.tmp : open failed (Permission denied)"))
        << sMessage;
    EXPECT_EQ(sOld, qoxtest::readFileBytes(file()));
    EXPECT_EQ((std::vector<std::string>{"config.dat"}), qoxtest::listFolder(sFolder));
}

TEST_F(SettingsFileTest, ADamagedFileIsKeptBesideTheCleanOne) {
    m_pApp->loadSettings(); // makes the folder
    qoxtest::writeFileBytes(file(), "not a settings file");
    m_pApp->loadSettings();
    EXPECT_EQ("not a settings file", qoxtest::readFileBytes(file() + ".bad"));
    EXPECT_NE(std::string::npos, m_user.log().find("G: Damaged settings kept as " + file() + ".bad\n"));
    Pairs pairs = pythonRead(file());
    EXPECT_EQ(3u, pairs.size());
}

} // namespace
