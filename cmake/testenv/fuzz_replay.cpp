// Linked with one fuzz target's source into a regular test executable: every file of the
// target's seed corpus (QOX_FUZZ_CORPUS_DIR) becomes one test that feeds it to
// LLVMFuzzerTestOneInput, so a seed that crashes, trips a sanitizer or breaks the target's
// invariants fails the ordinary test run without clang. A corpus with no file fails too.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize);

namespace {

std::vector<std::string> corpusFiles() {
    std::vector<std::string> files;
    DIR* pDir = opendir(QOX_FUZZ_CORPUS_DIR);
    if (pDir == nullptr) {
        return files;
    }
    while (dirent* pEntry = readdir(pDir)) {
        std::string sName = pEntry->d_name;
        if (sName != "." && sName != "..") {
            files.push_back(sName);
        }
    }
    closedir(pDir);
    std::sort(files.begin(), files.end());
    return files;
}

// A test name made of the file name's letters and digits, the rest as '_'.
std::string testName(const std::string& sFile) {
    std::string sName = sFile;
    for (char& c : sName) {
        bool bAlnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!bAlnum) {
            c = '_';
        }
    }
    return sName;
}

class SeedReplay : public testing::Test {
public:
    explicit SeedReplay(std::string sPath) : m_sPath(std::move(sPath)) {}
    void TestBody() override {
        std::ifstream in(m_sPath, std::ios::binary);
        ASSERT_TRUE(in) << m_sPath;
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(0, LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    }

private:
    std::string m_sPath; // the seed file
};

class EmptyCorpus : public testing::Test {
public:
    void TestBody() override { FAIL() << "no seed in " << QOX_FUZZ_CORPUS_DIR; }
};

} // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    std::vector<std::string> files = corpusFiles();
    for (const std::string& sFile : files) {
        std::string sPath = std::string(QOX_FUZZ_CORPUS_DIR) + "/" + sFile;
        testing::RegisterTest(QOX_FUZZ_NAME, testName(sFile).c_str(), nullptr, nullptr, __FILE__, __LINE__,
                              [sPath]() -> testing::Test* { return new SeedReplay(sPath); });
    }
    if (files.empty()) {
        testing::RegisterTest(QOX_FUZZ_NAME, "corpus", nullptr, nullptr, __FILE__, __LINE__,
                              []() -> testing::Test* { return new EmptyCorpus(); });
    }
    return RUN_ALL_TESTS();
}
