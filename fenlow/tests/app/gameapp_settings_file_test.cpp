// The settings file on disk: byte for byte what an independent Python reader expects (and
// files written by its writer in the current and both older byte orders load), a kill at any
// moment of a save leaves the old or the new file whole, failed writes keep the old file (a
// full or failing disk and a folder that refuses the file are logged and the program goes on; at
// the start a folder that is there but cannot be written is read, and only a file for which no
// folder can be made throws), what is not a regular file is never opened, and damaged files are
// kept, numbered, beside the clean one that replaces them.
#include "fenlow/app/gameapp.h"

#include "orv2/error.h"
#include "support/app_harness.h"
#include "support/full_disk.h"
#include "support/read_only_folder.h"
#include "support/run_command.h"
#include "support/virtual_platform.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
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

// The system's reason in a logged failure ("open failed (Permission denied)" gives "Permission
// denied"), as the player is told it.
std::string systemReason(const std::string& sLogged) {
    size_t nOpen = sLogged.find('(');
    return nOpen == std::string::npos ? sLogged : sLogged.substr(nOpen + 1, sLogged.rfind(')') - nOpen - 1);
}

// What fnRun returns, run in a child process, so that the process-wide state it changes goes
// with the child.
std::string runInChild(const std::function<std::string()>& fnRun) {
    int aPipe[2];
    if (pipe(aPipe) != 0) {
        return "(no pipe)";
    }
    pid_t nChild = fork();
    if (nChild == 0) {
        close(aPipe[0]);
        std::string sResult = fnRun();
        ssize_t nWritten = write(aPipe[1], sResult.data(), sResult.size());
        _exit(nWritten == static_cast<ssize_t>(sResult.size()) ? 0 : 1);
    }
    close(aPipe[1]);
    std::string sResult;
    char aBuf[1024];
    ssize_t n = 0;
    while (nChild > 0 && (n = read(aPipe[0], aBuf, sizeof(aBuf))) > 0) {
        sResult.append(aBuf, static_cast<size_t>(n));
    }
    close(aPipe[0]);
    if (nChild < 0) {
        return "(no child)";
    }
    waitpid(nChild, nullptr, 0);
    return sResult;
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
    // The big-endian form loads at the second attempt; none of them is reported damaged.
    for (const char* pForm : {"current", "little", "big"}) {
        SCOPED_TRACE(pForm);
        pythonWrite(file(), pForm, pairs);
        testing::internal::CaptureStderr();
        m_pApp->loadSettings();
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(0, qoxtest::countOf(m_user.log(), "Bad config"));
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

// A folder that refuses the file while the program runs: made read-only, on a filesystem
// remounted read-only, removed, or with a file standing where it was. Each save is refused with
// a log line that says why and reported false, nothing is thrown (the program goes on), the old
// file stays whole; a removed folder is made again, as the start makes it. Once the folder
// takes files again, the next save writes what the table holds.
TEST_F(SettingsFileTest, AFolderThatRefusesTheFileIsLoggedAndTheNextSaveWrites) {
    using qoxtest::ReadOnlyFolder;
    EXPECT_FALSE(m_pApp->isSaveRefused()) << "nothing was written yet";
    m_pApp->loadSettings(); // makes the folder
    const std::string sFolder = m_user.folders().path("data/Fenlow");
    const std::string sMounted = m_user.folders().path("mounted");
    ReadOnlyFolder readOnly(sFolder, ReadOnlyFolder::kModes);
    ReadOnlyFolder readOnlyMount(sMounted, ReadOnlyFolder::kReadOnlyMount);
    auto removeFolder = [&] {
        std::remove((sFolder + "/config.dat").c_str());
        return rmdir(sFolder.c_str()) == 0;
    };
    struct Case {
        const char* pWhat;
        std::string sFile;
        std::function<bool()> fnBreak;  // the folder refuses from now on
        std::function<void()> fnRepair; // it takes files again
        std::string sRefusal;           // why the save is refused; "" when it goes through
        bool bOldFileStays;             // the old file is still there to be kept
    } cases[] = {
        {"made read-only", sFolder + "/config.dat", [&] { return readOnly.lock(); },
         [&] { readOnly.unlock(); }, readOnly.refusal(), true},
        {"mounted read-only", sMounted + "/config.dat", [&] { return readOnlyMount.lock(); },
         [&] { readOnlyMount.unlock(); }, readOnlyMount.refusal(), true},
        {"removed", sFolder + "/config.dat", removeFolder, [] {}, "", false},
        {"a file in its place", sFolder + "/config.dat",
         [&] { return removeFolder() && qoxtest::writeFileBytes(sFolder, "in the way"); },
         [&] { std::remove(sFolder.c_str()); }, "open failed (Not a directory)", false},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.pWhat);
        if (c.sFile.rfind(sMounted, 0) == 0 && !readOnlyMount.ready()) {
            std::cout << "Not tested " << c.pWhat << ": " << readOnlyMount.reason() << "\n";
            continue;
        }
        m_pApp->setSetting("Round", "old");
        ASSERT_TRUE(m_pApp->saveSettingsTo(c.sFile.c_str()));
        const std::string sOld = qoxtest::readFileBytes(c.sFile);
        ASSERT_TRUE(c.fnBreak());

        m_pApp->setSetting("Round", "new");
        bool bSaved = false;
        EXPECT_NO_THROW(bSaved = m_pApp->saveSettingsTo(c.sFile.c_str()));
        const std::string sLog = m_user.log();
        if (c.sRefusal.empty()) {
            EXPECT_TRUE(bSaved);
            EXPECT_EQ(
                1, qoxtest::countOf(sLog, "G: Settings folder " + sFolder + " was missing : made again\n"));
        } else {
            EXPECT_FALSE(bSaved);
            EXPECT_EQ(1, qoxtest::countOf(sLog, "G: Settings not saved : " + c.sFile +
                                                    ".tmp : " + c.sRefusal + "\n"))
                << sLog;
            // What the player is told: the folder and the system's reason.
            EXPECT_TRUE(m_pApp->isSaveRefused());
            EXPECT_EQ(c.sFile.substr(0, c.sFile.rfind('/')) + " (" + systemReason(c.sRefusal) + ")",
                      m_pApp->getSaveRefusal().c_str());
            if (c.bOldFileStays) {
                EXPECT_EQ(sOld, qoxtest::readFileBytes(c.sFile));
            }
            EXPECT_FALSE(m_pApp->saveSettingsTo(c.sFile.c_str())) << "refused again";
            c.fnRepair();
            EXPECT_TRUE(m_pApp->saveSettingsTo(c.sFile.c_str()));
        }
        EXPECT_FALSE(m_pApp->isSaveRefused());
        EXPECT_STREQ("", m_pApp->getSaveRefusal().c_str());
        m_pApp->clearSettings();
        m_pApp->loadSettingsFrom(c.sFile.c_str());
        EXPECT_STREQ("new", m_pApp->getSetting("Round"));
        EXPECT_EQ(std::vector<std::string>{"config.dat"},
                  qoxtest::listFolder(c.sFile.substr(0, c.sFile.rfind('/'))));
        std::remove(m_user.logPath().c_str());
    }
}

// The start: a folder that is there but cannot be written (or not even searched) lets the
// program start on what it could read, and says on the log and on standard error that saves will
// be refused; where no folder can be made for the file, the start ends with the error.
TEST_F(SettingsFileTest, AtTheStartAFolderThatCannotBeWrittenIsReadAndSaysSavesWillBeRefused) {
    using qoxtest::ReadOnlyFolder;
    m_pApp->setSetting("Round", "saved before");
    m_pApp->writeSettings();
    const std::string sFolder = m_user.folders().path("data/Fenlow");
    const std::string sRefused =
        "G: Saves will be refused while the settings folder cannot be written : " + file() +
        ".tmp : open failed (Permission denied)\n";
    struct Case {
        const char* pWhat;
        unsigned nMode;
        const char* pRound;  // what the start reads
        std::string sUnread; // the line for a file that cannot be read; "" for none
    } cases[] = {
        {"read-only", 0555, "saved before", ""},
        {"not searchable", 0, "", "G: " + file() + " cannot be read (Permission denied); using defaults\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pWhat);
        std::remove(m_user.logPath().c_str());
        ReadOnlyFolder folder(sFolder, ReadOnlyFolder::kModes, c.nMode);
        ASSERT_TRUE(folder.lock()) << folder.reason();
        EXPECT_EQ(sFolder + "/config.dat", file()) << "no other folder is taken";
        testing::internal::CaptureStderr();
        EXPECT_NO_THROW(m_pApp->loadSettings());
        std::string sErr = testing::internal::GetCapturedStderr();
        EXPECT_STREQ(c.pRound, m_pApp->getSetting("Round"));
        const std::string sLog = m_user.log();
        EXPECT_EQ(1, qoxtest::countOf(sLog, sRefused)) << sLog;
        EXPECT_EQ(1, qoxtest::countOf(sErr, sRefused)) << sErr;
        EXPECT_EQ(sFolder + " (Permission denied)", m_pApp->getSaveRefusal().c_str());
        if (!c.sUnread.empty()) {
            EXPECT_EQ(1, qoxtest::countOf(sLog, c.sUnread)) << sLog;
            EXPECT_EQ(1, qoxtest::countOf(sErr, c.sUnread)) << sErr;
        }
        EXPECT_EQ(0, qoxtest::countOf(sLog, "Bad config"));
    }
    EXPECT_EQ(std::vector<std::string>{}, qoxtest::listFolder(m_user.folders().path("home")));

    // No folder for the file: it was removed and a file stands where it would be made again.
    // In a child, whose settings path goes with it.
    std::string sMessage = runInChild([&] {
        GameApp::setConfigFile("", "Maker/Game");
        rmdir(m_user.folders().path("data/Maker/Game").c_str());
        rmdir(m_user.folders().path("data/Maker").c_str());
        qoxtest::writeFileBytes(m_user.folders().path("data/Maker"), "in the way");
        return qoxtest::thrownMessage<ORV::FileAccessException>([&] { m_pApp->loadSettings(); });
    });
    EXPECT_EQ("GameApp::saveSettingsTo : " + m_user.folders().path("data/Maker/Game/config.dat") +
                  ".tmp : open failed (Not a directory)",
              sMessage);
}

// A disk that refuses the bytes at any step (full, over quota, failing) or a full filesystem:
// the save is logged and reported false, nothing is thrown, the old file stays whole and no
// temporary file is left; the next save, with room again, writes.
TEST_F(SettingsFileTest, ADiskThatRefusesTheBytesKeepsTheOldFileAndTheNextSaveTriesAgain) {
    using Fail = qoxtest::FailingDiskWriter;
    m_pApp->setSetting("Long", std::string(20000, 'x').c_str());
    m_pApp->loadSettings(); // makes the folder
    // Each disk with the settings file it holds.
    std::vector<std::pair<std::unique_ptr<qoxtest::FullDisk>, std::string>> disks;
    for (auto fault : {std::make_pair(Fail::kOpen, ENOSPC), std::make_pair(Fail::kWrite, ENOSPC),
                       std::make_pair(Fail::kWrite, EDQUOT), std::make_pair(Fail::kWrite, EIO),
                       std::make_pair(Fail::kSync, EIO), std::make_pair(Fail::kClose, ENOSPC)}) {
        disks.emplace_back(new Fail(fault.first, fault.second), file());
    }
    // The real thing where a filesystem can be mounted: a full tmpfs.
    std::unique_ptr<qoxtest::TmpfsDisk> pTmpfs(new qoxtest::TmpfsDisk(m_user.folders().path("full"), 64));
    if (pTmpfs->ready()) {
        disks.emplace_back(std::move(pTmpfs), m_user.folders().path("full/config.dat"));
    } else {
        std::cout << "Tested with the failing writer only: " << pTmpfs->reason() << "\n";
    }
    for (auto& entry : disks) {
        qoxtest::FullDisk& disk = *entry.first;
        const std::string& sFile = entry.second;
        SCOPED_TRACE(sFile + " " + disk.refusal());
        m_pApp->setSetting("Round", "old");
        ASSERT_TRUE(m_pApp->saveSettingsTo(sFile.c_str()));
        const std::string sOld = qoxtest::readFileBytes(sFile);

        disk.fill();
        m_pApp->setSetting("Round", "new");
        bool bSaved = true;
        EXPECT_NO_THROW(bSaved = m_pApp->saveSettingsTo(sFile.c_str()));
        EXPECT_FALSE(bSaved);
        EXPECT_NE(std::string::npos,
                  m_user.log().find("G: Settings not saved : " + sFile + ".tmp : " + disk.refusal() + "\n"))
            << m_user.log();
        EXPECT_EQ(sFile.substr(0, sFile.rfind('/')) + " (" + systemReason(disk.refusal()) + ")",
                  m_pApp->getSaveRefusal().c_str());
        EXPECT_EQ(sOld, qoxtest::readFileBytes(sFile));
        EXPECT_NE(0, access((sFile + ".tmp").c_str(), F_OK));

        disk.free();
        EXPECT_TRUE(m_pApp->saveSettingsTo(sFile.c_str()));
        EXPECT_FALSE(m_pApp->isSaveRefused());
        m_pApp->clearSettings();
        m_pApp->loadSettingsFrom(sFile.c_str());
        EXPECT_STREQ("new", m_pApp->getSetting("Round"));
    }
    EXPECT_EQ(std::string::npos, m_user.log().find("Bad config"));
}

// A folder, a pipe or a device where the settings file belongs: never opened (a pipe would
// block the start for ever), left in place, the defaults used, each save refused with a log
// line and nothing thrown.
TEST_F(SettingsFileTest, WhatIsNotARegularFileIsLeftInPlaceAndTheDefaultsServe) {
    m_pApp->loadSettings(); // makes the folder
    const std::string sFile = file();
    std::remove(sFile.c_str());
    struct Case {
        const char* pWhat;
        std::function<bool(const std::string&)> fnMake;
    } cases[] = {
        {"pipe", [](const std::string& s) { return mkfifo(s.c_str(), 0600) == 0; }},
        {"folder", [](const std::string& s) { return mkdir(s.c_str(), 0700) == 0; }},
    };
    alarm(60); // a start that blocks ends the test instead of hanging it
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pWhat);
        ASSERT_TRUE(c.fnMake(sFile));
        m_pApp->setSetting("Round", "kept in memory");
        EXPECT_NO_THROW(m_pApp->loadSettings());
        EXPECT_STREQ("255", m_pApp->getSetting("MusicVolume"));
        EXPECT_FALSE(m_pApp->hasSetting("Round"));
        EXPECT_NE(
            std::string::npos,
            m_user.log().find("G: " + sFile + " is not a regular file, left in place; using defaults\n"));
        EXPECT_NE(std::string::npos,
                  m_user.log().find("G: Settings not saved : " + sFile + " : not a regular file\n"));
        EXPECT_FALSE(m_pApp->writeSettings());
        EXPECT_EQ(sFile + " (not a regular file)", m_pApp->getSaveRefusal().c_str());
        struct stat info;
        ASSERT_EQ(0, stat(sFile.c_str(), &info));
        EXPECT_EQ(c.pWhat == std::string("pipe"), S_ISFIFO(info.st_mode));
        EXPECT_EQ(std::vector<std::string>{"config.dat"},
                  qoxtest::listFolder(m_user.folders().path("data/Fenlow")));
        std::remove(sFile.c_str());
    }
    // A device: refused alike.
    EXPECT_FALSE(m_pApp->saveSettingsTo("/dev/full"));
    EXPECT_NE(std::string::npos,
              m_user.log().find("G: Settings not saved : /dev/full : not a regular file\n"));
    alarm(0);
}

// A pipe, a folder or a link left at the temporary name ("<file>.tmp") blocks a save like one at
// the file's own name: refused with a log line, nothing thrown (the game plays on), the thing left
// as it is; once it is gone the next save goes through.
TEST_F(SettingsFileTest, WhatBlocksTheTemporaryNameRefusesTheSaveAndTheGamePlaysOn) {
    m_pApp->loadSettings(); // makes the folder
    const std::string sFile = file();
    const std::string sTemp = sFile + ".tmp";
    struct Case {
        const char* pWhat;
        std::function<bool(const std::string&)> fnMake;
        std::function<bool(const std::string&)> fnRemove;
    } cases[] = {
        {"pipe", [](const std::string& s) { return mkfifo(s.c_str(), 0600) == 0; },
         [](const std::string& s) { return std::remove(s.c_str()) == 0; }},
        {"folder", [](const std::string& s) { return mkdir(s.c_str(), 0700) == 0; },
         [](const std::string& s) { return rmdir(s.c_str()) == 0; }},
        {"link", [](const std::string& s) { return symlink("elsewhere", s.c_str()) == 0; },
         [](const std::string& s) { return std::remove(s.c_str()) == 0; }},
    };
    alarm(60); // a save that blocks ends the test instead of hanging it
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pWhat);
        ASSERT_TRUE(c.fnMake(sTemp));
        m_pApp->setSetting("Round", c.pWhat);
        bool bSaved = true;
        EXPECT_NO_THROW(bSaved = m_pApp->writeSettings());
        EXPECT_FALSE(bSaved);
        EXPECT_NE(std::string::npos,
                  m_user.log().find("G: Settings not saved : " + sTemp + " : not a regular file\n"));
        struct stat info;
        ASSERT_EQ(0, lstat(sTemp.c_str(), &info));
        EXPECT_FALSE(S_ISREG(info.st_mode));
        ASSERT_TRUE(c.fnRemove(sTemp));
        EXPECT_TRUE(m_pApp->writeSettings());
        m_pApp->setSetting("Round", "changed in memory");
        m_pApp->loadSettings();
        EXPECT_STREQ(c.pWhat, m_pApp->getSetting("Round"));
    }
    alarm(0);
}

TEST_F(SettingsFileTest, DamagedFilesAreKeptNumberedTheNewestFirst) {
    m_pApp->loadSettings(); // makes the folder
    const std::string sFile = file();
    // Six damaged files in a row: the newest five are kept, ".bad" the newest.
    for (int i = 1; i <= 6; ++i) {
        qoxtest::writeFileBytes(sFile, "damage " + std::to_string(i));
        m_pApp->loadSettings();
        EXPECT_EQ(3u, pythonRead(sFile).size()) << i;
        EXPECT_NE(std::string::npos, m_user.log().find("G: Damaged settings kept as " + sFile + ".bad\n"));
        if (i == 2) {
            EXPECT_EQ("damage 2", qoxtest::readFileBytes(sFile + ".bad"));
            EXPECT_EQ("damage 1", qoxtest::readFileBytes(sFile + ".bad.1"));
        }
    }
    EXPECT_EQ((std::vector<std::string>{"config.dat", "config.dat.bad", "config.dat.bad.1",
                                        "config.dat.bad.2", "config.dat.bad.3", "config.dat.bad.4"}),
              qoxtest::listFolder(m_user.folders().path("data/Fenlow")));
    EXPECT_EQ("damage 6", qoxtest::readFileBytes(sFile + ".bad"));
    EXPECT_EQ("damage 2", qoxtest::readFileBytes(sFile + ".bad.4"));
}

} // namespace
