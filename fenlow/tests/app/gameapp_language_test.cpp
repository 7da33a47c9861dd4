// Language packs: files of the working folder grouped by language code, incomplete languages
// dropped unless allowed, and the pick by preference.
#include "fenlow/app/gameapp.h"

#include "orv2/error.h"
#include "support/app_harness.h"
#include "support/user_folders.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using ORV::List;
using ORV::String;

namespace {

using Installed = std::map<std::string, std::vector<std::string>>;

List<String> list(std::initializer_list<const char*> items) {
    List<String> lOut;
    for (const char* p : items) {
        lOut.append(String(p));
    }
    return lOut;
}

// Copies the hash into an ordered map so that comparisons don't depend on the order of getKeys().
// The order of files within a language is kept, because a file's position tells which prefix it
// belongs to.
Installed toMap(ORV::Hash<String, List<String>>& hInstalled) {
    Installed result;
    List<String> lKeys = hInstalled.getKeys();
    for (int i = 0; i < lKeys.getLength(); ++i) {
        List<String>& lFiles = hInstalled.get(lKeys[i]);
        for (int j = 0; j < lFiles.getLength(); ++j) {
            result[lKeys[i].c_str()].push_back(lFiles[j].c_str());
        }
    }
    return result;
}

// Runs the test inside a fresh folder holding the named empty files.
class LanguagePackTest : public ::testing::Test {
protected:
    // The scan calls take no folder, so the test has to make the fresh folder its working folder.
    // The old one is read first, since TearDown needs it to go back.
    void SetUp() override {
        char buf[4096];
        ASSERT_NE(nullptr, getcwd(buf, sizeof(buf)));
        m_sOldFolder = buf;
        ASSERT_EQ(0, chdir(m_folders.root().c_str()));
    }
    // Runs before m_folders is destroyed, so the process is no longer inside that folder by then.
    void TearDown() override { ASSERT_EQ(0, chdir(m_sOldFolder.c_str())); }
    void files(std::initializer_list<const char*> names) {
        for (const char* p : names) {
            ASSERT_TRUE(qoxtest::writeFileBytes(m_folders.path(p), ""));
        }
    }
    qoxtest::UserFolders m_folders;
    std::string m_sOldFolder;
};

TEST_F(LanguagePackTest, LanguagesNeedAFileForEveryPrefix) {
    // German gets only its lang file, in capitals to show that case is ignored when matching and
    // that the code comes out as "de". The readme matches no prefix.
    files({"lang_en.dat", "music_en.dat", "LANG_DE.dat", "lang.dat", "music.dat", "readme.txt",
           "lang_pt_br.dat", "music_pt_br.dat"});
    ASSERT_EQ(0, mkdir(m_folders.path("music_de.dat").c_str(), 0700)); // a folder is no pack
    List<String> lPrefixes = list({"lang", "music"});

    auto hComplete = GameApp::scanLanguagePacks(lPrefixes, "xx", false);
    // Files without a code go under the default passed in, "xx", and "pt_br" shows that a code may
    // itself contain an underscore.
    EXPECT_EQ(toMap(hComplete), (Installed{{"en", {"lang_en.dat", "music_en.dat"}},
                                           {"xx", {"lang.dat", "music.dat"}},
                                           {"pt_br", {"lang_pt_br.dat", "music_pt_br.dat"}}}));
    auto hAll = GameApp::scanLanguagePacks(lPrefixes, "xx", true);
    // The missing music file leaves an empty string in its place, so index 1 still means the
    // second prefix.
    EXPECT_EQ(toMap(hAll)["de"], (std::vector<std::string>{"LANG_DE.dat", ""}));

    EXPECT_STREQ("en", GameApp::pickLanguage(hComplete, list({"de", "en"})).c_str());
    EXPECT_STREQ("de", GameApp::pickLanguage(hAll, list({"de", "en"})).c_str());
    // With no preference installed the pick is the first key, read from the hash here because its
    // order is not fixed by the test.
    EXPECT_STREQ(hComplete.getKeys()[0].c_str(), GameApp::pickLanguage(hComplete, list({"fr"})).c_str());
    // German is preferred but incomplete, so the next choice wins.
    EXPECT_STREQ("pt_br", GameApp::findLanguage(lPrefixes, list({"de", "pt_br"}), "xx").c_str());
    List<String> lFiles = GameApp::findLanguageFiles(lPrefixes, list({"de", "en"}), "xx");
    EXPECT_EQ(2, lFiles.getLength());
    EXPECT_STREQ("music_en.dat", lFiles[1].c_str());
}

TEST_F(LanguagePackTest, NoCompleteLanguageIsAnError) {
    files({"lang_en.dat"});
    ORV::Hash<String, List<String>> hNone(97);
    // An empty set gives an empty code here, whereas findLanguageFiles throws when "en" lacks its
    // music file.
    EXPECT_STREQ("", GameApp::pickLanguage(hNone, list({"en"})).c_str());
    EXPECT_EQ("No installed languages found", qoxtest::thrownMessage<ORV::FatalErrorException>([] {
                  GameApp::findLanguageFiles(list({"lang", "music"}), list({"en"}), "en");
              }));
}

} // namespace
