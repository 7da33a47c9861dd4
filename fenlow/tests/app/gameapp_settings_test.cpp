// The settings store: defaults, loading over them, the volume clamp, the file written back (read
// and written independently by Python's zlib), damaged files and the older big-endian form,
// the fullscreen and video-flag readings, and what saveSettings collects.
#include "fenlow/app/gameapp.h"

#include "fenlow/app/gamemode.h"
#include "support/app_harness.h"
#include "support/python_oracle.h"
#include "support/recording_mode.h"
#include "support/virtual_platform.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using qoxtest::Journal;
using qoxtest::RecordingMode;
using qoxtest::TempUser;
using qoxtest::VirtualPlatform;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// Runs a Python program with the arguments (split at blanks); its standard output, after the
// expectation that it ended well.
std::string python(const std::string& sProgram, const std::string& sArgs) {
    std::vector<std::string> args;
    std::istringstream words(sArgs);
    for (std::string sWord; words >> sWord;) {
        args.push_back(sWord);
    }
    qoxtest::PythonResult result = qoxtest::runPython(sProgram, args);
    EXPECT_EQ(0, result.nExitCode) << sArgs;
    return result.sOutput;
}

// Reads a settings file on its own: "key=value" lines, sorted by key.
const char* const kReader = R"(
import sys, zlib
data = zlib.decompress(open(sys.argv[1], 'rb').read())
assert data[0] == 5 and data[1] == 0 and data[2] == 0x13, data[:3]
pos = 3
def varint():
    global pos
    n = shift = 0
    while True:
        b = data[pos]; pos += 1
        n |= (b & 0x7F) << shift; shift += 7
        if b < 128:
            return n
def tagged():
    global pos
    assert data[pos] == 0x12; pos += 1
    n = varint(); s = data[pos:pos + n]; pos += n
    return s.decode('latin-1')
pairs = {}
for _ in range(varint()):
    k = tagged(); pairs[k] = tagged()
assert pos == len(data)
for k in sorted(pairs):
    print('%s=%s' % (k, pairs[k]))
)";

// Writes a settings file from "key=value" arguments; "--old-big-endian" first writes the older
// hash form with big-endian counts.
const char* const kWriter = R"(
import sys, struct, zlib
def varint(n):
    out = bytearray()
    while True:
        out.append((n & 0x7F) | (0x80 if n > 127 else 0))
        if n < 128: return bytes(out)
        n >>= 7
def tagged(s):
    b = s.encode('latin-1'); return b'\x12' + varint(len(b)) + b
path, args = sys.argv[1], sys.argv[2:]
old = args and args[0] == '--old-big-endian'
pairs = [a.split('=', 1) for a in (args[1:] if old else args)]
if old:
    # Version 1: bucket count, then each bucket as a list of nodes (id, key, value).
    body = b'\x01hsH' + struct.pack('>i', 5)
    buckets = [[] for _ in range(5)]
    for i, (k, v) in enumerate(pairs):
        buckets[i % 5].append(b'\x00' + struct.pack('>i', i + 1) + tagged(k) + tagged(v))
    for b in buckets:
        body += b'\x00\x14' + varint(len(b)) + b''.join(b)
else:
    body = b'\x13' + varint(len(pairs)) + b''.join(tagged(k) + tagged(v) for k, v in pairs)
open(path, 'wb').write(zlib.compress(b'\x05\x00' + body, 9))
)";

class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_pApp = new GameApp();
        m_pPlatform = new VirtualPlatform();
        m_pApp->setPlatform(m_pPlatform);
    }
    void TearDown() override { delete m_pApp; }

    std::string file() const { return GameApp::getConfigFile().c_str(); }
    std::string read() { return python(kReader, file()); }
    void write(const std::string& sPairs) { python(kWriter, file() + " " + sPairs); }

    TempUser m_user;
    Journal m_journal; // outlives the application, which deletes the modes writing into it
    GameApp* m_pApp = nullptr;
    VirtualPlatform* m_pPlatform = nullptr;
};

TEST_F(SettingsTest, WithoutAFileTheDefaultsAreLoadedAndWrittenAtOnce) {
    EXPECT_EQ(m_user.folders().path("data/Fenlow/config.dat"), file());
    m_pApp->loadSettings();
    EXPECT_STREQ("TRUE", m_pApp->getSetting("Fullscreen"));
    EXPECT_EQ("Fullscreen=TRUE\nMusicVolume=255\nSoundVolume=255\n", read());
    // A missing key reads as empty text, never null.
    const char* pMissing = m_pApp->getSetting("NoSuchKey");
    ASSERT_NE(nullptr, pMissing);
    EXPECT_STREQ("", pMissing);
}

TEST_F(SettingsTest, TheFileIsMergedOverTheDefaultsWithTheVolumesHeldInRange) {
    struct Case {
        const char* pStored;
        const char* pLoaded;
    };
    const Case cases[] = {{"300", "255"}, {"-5", "0"}, {"loud", "0"}, {"128", "128"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pStored);
        write(std::string("MusicVolume=") + c.pStored + " Difficulty=2 Fullscreen=false");
        m_pApp->loadSettings();
        EXPECT_STREQ(c.pLoaded, m_pApp->getSetting("MusicVolume"));
        EXPECT_STREQ("255", m_pApp->getSetting("SoundVolume"));
        EXPECT_STREQ("2", m_pApp->getSetting("Difficulty"));
        EXPECT_EQ("Difficulty=2\nFullscreen=false\nMusicVolume=" + std::string(c.pLoaded) +
                      "\nSoundVolume=255\n",
                  read());
    }
}

// Prints what zlib itself finds wrong with a file (Python's zlib, as "Error -3 while
// decompressing data: <why>" gives it).
const char* const kZlibComplaint = R"(
import sys, zlib
try:
    zlib.decompress(open(sys.argv[1], 'rb').read())
except zlib.error as e:
    print(str(e).split(': ', 1)[1], end='')
)";

// A damaged file leaves the defaults with one log line that says why (in zlib's own words);
// the older big-endian form loads at the second attempt without one.
TEST_F(SettingsTest, ADamagedFileIsLoggedOnceWithWhyAndTheOldBigEndianFormLoadsAtTheSecondTry) {
    qoxtest::writeFileBytes(file(), "not a settings file");
    const std::string sWhy = python(kZlibComplaint, file());
    ASSERT_FALSE(sWhy.empty());
    m_pApp->loadSettings();
    std::string sLog = m_user.log();
    EXPECT_EQ(1, qoxtest::countOf(sLog, "Bad config")) << sLog;
    size_t nAt = sLog.find("G: ** Bad config, using defaults ** : ");
    ASSERT_NE(std::string::npos, nAt) << sLog;
    EXPECT_THAT(sLog.substr(nAt, sLog.find('\n', nAt) - nAt), HasSubstr(sWhy));
    EXPECT_EQ("Fullscreen=TRUE\nMusicVolume=255\nSoundVolume=255\n", read());

    write("--old-big-endian SoundVolume=17 LastCutscene=3 Fullscreen=TRUE");
    testing::internal::CaptureStderr();
    m_pApp->loadSettings();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(1, qoxtest::countOf(m_user.log(), "Bad config"));
    EXPECT_STREQ("17", m_pApp->getSetting("SoundVolume"));
    EXPECT_STREQ("3", m_pApp->getSetting("LastCutscene"));
    // Written back in the current form.
    EXPECT_EQ("Fullscreen=TRUE\nLastCutscene=3\nMusicVolume=255\nSoundVolume=17\n", read());
}

TEST_F(SettingsTest, FullscreenAndVideoFlagsAreReadFromTheTable) {
    struct Case {
        const char* pFullscreen;
        const char* pBpp;
        int nFlags;
    };
    const Case cases[] = {{"TRUE", "", 1},  {"true", "16", 1 | 4},  {"FALSE", "15", 4},
                          {"yes", "24", 8}, {"TrUe", "32", 1 | 12}, {"", "8", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pFullscreen) + "/" + c.pBpp);
        m_pApp->setSetting("Fullscreen", c.pFullscreen);
        m_pApp->setSetting("BPP", c.pBpp);
        EXPECT_EQ((c.nFlags & 1) != 0, m_pApp->getFullscreenSetting());
        EXPECT_EQ(c.nFlags, m_pApp->getVideoFlagsFromSettings());
    }
}

TEST_F(SettingsTest, SaveSettingsAsksTheModesFirstAndStoresTheVolumesOnlyWithAudio) {
    Journal& journal = m_journal;
    m_pApp->loadSettings();
    m_pApp->startMode(new RecordingMode(&journal, "bottom"));
    m_pApp->startMode(new RecordingMode(&journal, "top", 0));
    journal.clear();
    m_pApp->setFullscreen(false);
    m_pApp->setSoundVolume(40);
    m_pApp->setMusicVolume(50);
    // Without audio (no driver started) the stored volumes stay.
    m_pApp->saveSettings();
    EXPECT_THAT(journal, ElementsAre("top:save", "bottom:save"));
    EXPECT_EQ("Fullscreen=FALSE\nMusicVolume=255\nSoundVolume=255\n", read());
    m_pApp->useAudioDriver(m_pPlatform->m_pAudio, false, true);
    m_pApp->setFullscreen(true);
    m_pApp->setSoundVolume(40);
    m_pApp->setMusicVolume(50);
    m_pApp->saveSettings();
    EXPECT_EQ("Fullscreen=TRUE\nMusicVolume=50\nSoundVolume=40\n", read());
}

TEST_F(SettingsTest, TheFileCanBeNamedAndMoved) {
    GameApp::setConfigFile("qox", "QOX");
    EXPECT_EQ(m_user.folders().path("data/QOX/qoxconfig.dat"), file());
    m_pApp->setSetting("CurrentPlayerName", "Rovia %s");
    m_pApp->writeSettings();
    EXPECT_EQ("CurrentPlayerName=Rovia %s\n", read());
    std::string sCopy = m_user.folders().path("copy.dat");
    m_pApp->saveSettingsTo(sCopy.c_str());
    m_pApp->clearSettings();
    m_pApp->loadSettingsFrom(sCopy.c_str());
    EXPECT_STREQ("Rovia %s", m_pApp->getSetting("CurrentPlayerName"));
    // Back to the default for the next test.
    GameApp::setConfigFile("", "Fenlow");
}

} // namespace
