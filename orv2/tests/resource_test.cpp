/*
 * Checks the Resource byte buffer and the two providers that look resources up by name. A Resource
 * either owns its bytes or views the caller's, and the tests follow both kinds to their
 * destruction. The folder provider reduces a name to its last part and matches it against the
 * files of one folder, exactly at first and then ignoring case. The memory provider keeps shared
 * references under lower-case names. Callers put what load returns into a SmartPtr, unless the
 * memory provider still holds it.
 */
#include "orv2/resource.h"

#include "orv2/memstream.h"

#include "support/byte_streams.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using namespace ORV;
using qoxtest::TempDir;
using qoxtest::thrownMessage;
using qoxtest::writeFileBytes;

namespace {

// Takes the length from the resource, so NUL bytes inside the data are compared too, which
// toString would stop at.
std::string bytesOf(const Resource& r) {
    return std::string(r.getData(), static_cast<size_t>(r.getSize()));
}

// Raises a flag when destroyed, to see when a holder lets go.
class TrackedResource : public Resource {
public:
    // Views the text without owning it, so string literals can be passed: the const_cast leads to
    // no write and no delete. The flag must outlive the object.
    TrackedResource(const char* pText, bool* pDestroyed)
        : Resource(static_cast<int>(std::strlen(pText)), const_cast<char*>(pText), false),
          m_pDestroyed(pDestroyed) {}
    ~TrackedResource() override { *m_pDestroyed = true; }

private:
    bool* m_pDestroyed;
};

TEST(ResourceTest, NullDataGetsABufferOfItsOwn) {
    // Owned: freed by the resource (the leak checker sees it otherwise).
    Resource owned(16, nullptr, true);
    ASSERT_NE(owned.getData(), nullptr);
    EXPECT_EQ(owned.getSize(), 16);
    EXPECT_TRUE(owned.ownsData());
    // The new buffer starts out zeroed.
    EXPECT_EQ(bytesOf(owned), std::string(16, '\0'));

    // Not owned: the flag stays as given and the caller frees the bytes.
    char* pBytes = nullptr;
    {
        Resource borrowed(16, nullptr, false);
        EXPECT_FALSE(borrowed.ownsData());
        // The pointer has to be fetched while the resource exists. Afterwards it is the only way
        // to the bytes, and the marker in the last one shows that they survived.
        pBytes = borrowed.getData();
        pBytes[15] = 'z';
    }
    EXPECT_EQ(pBytes[15], 'z');
    delete[] pBytes;

    // Given bytes are kept, not copied.
    char pText[] = "static";
    Resource view(6, pText, false);
    EXPECT_EQ(view.getData(), pText);
}

// The text ends at whichever comes first, the size or a NUL. "abcdef" with size 3 gives "abc", and
// "a\0b" gives "a" though its size is 3.
TEST(ResourceTest, ToStringStopsAtSizeOrNul) {
    struct Case {
        std::string sBytes;
        int nSize;
        std::string sText;
    } cases[] = {
        {std::string("a\0b", 3), 3, "a"},
        {"abc", 3, "abc"},
        {"abcdef", 3, "abc"},
        {"", 0, ""},
    };
    for (const Case& c : cases) {
        // The constructor takes a writable pointer, so the bytes are copied first. For the empty
        // text &sCopy[0] is still non-null, which keeps the case apart from null data, where a
        // buffer is allocated.
        std::string sCopy = c.sBytes;
        Resource r(c.nSize, &sCopy[0], false);
        EXPECT_EQ(std::string(r.toString().c_str()), c.sText) << c.sBytes;
    }
}

TEST(ResourceTest, OpenStreamIsAViewOverTheBytes) {
    char pText[] = "0123456789";
    Resource r(10, pText, false);
    // The stream comes back with a count of zero, so a unique_ptr can own it. It points into pText
    // and copies nothing, which means the bytes must outlive it.
    std::unique_ptr<MemStream> pStream(r.openStream());
    EXPECT_EQ(pStream->getData(), pText);
    EXPECT_EQ(pStream->size(), 10);
    EXPECT_TRUE(pStream->hasMode(Stream::kModeRead));
    EXPECT_FALSE(pStream->hasMode(Stream::kModeWrite));
    EXPECT_EQ(pStream->getRefCount(), 0);
    char pBuf[4] = {0};
    EXPECT_EQ(pStream->read(4, pBuf), 4);
    EXPECT_EQ(std::string(pBuf, 4), "0123");
}

// A short read is not the end of the data: with pieces of 1, six reads fill a size of 6. Asking
// for 7 of the 6 bytes gives null, not a shortened resource, while a size of 0 gives an empty one.
TEST(ResourceTest, ReadFromGivesAllBytesOrNothing) {
    struct Case {
        int nSize;
        int nPiece; // most bytes one read hands out
        bool bLoads;
    } cases[] = {{6, 100, true}, {4, 100, true},  {6, 1, true},
                 {0, 100, true}, {7, 100, false}, {8, 3, false}};
    for (const Case& c : cases) {
        qoxtest::ScriptedStream source("abcdef");
        source.setReadPiece(c.nPiece);
        std::unique_ptr<Resource> pRes(Resource::readFrom(&source, c.nSize));
        ASSERT_EQ(pRes != nullptr, c.bLoads) << c.nSize;
        if (pRes) {
            EXPECT_EQ(bytesOf(*pRes), std::string("abcdef").substr(0, c.nSize));
            EXPECT_TRUE(pRes->ownsData());
        }
    }
}

// The name is cut after its last separator, slash or backslash, whichever comes later. This
// removes parent steps such as "../" and leaves an empty name for "dir/".
TEST(FilesystemResourceProviderTest, NamesReduceToTheirFilePart) {
    struct Case {
        const char* pName;
        const char* pFile;
    } cases[] = {{"a/b\\c.png", "c.png"},
                 {"a\\b/c.png", "c.png"},
                 {"c.png", "c.png"},
                 {"../../etc/passwd", "passwd"},
                 {"dir/", ""},
                 {"", ""}};
    for (const Case& c : cases) {
        EXPECT_EQ(std::string(FilesystemResourceProvider::getFileName(c.pName).c_str()), c.pFile) << c.pName;
    }
}

// Backslashes in the folder become slashes and a missing final slash is added, so "a\b" turns into
// "a/b/". An empty or null folder becomes "./". The name's own folders are dropped before the two
// are joined.
TEST(FilesystemResourceProviderTest, FolderFormsGiveSlashPaths) {
    struct Case {
        const char* pFolder;
        const char* pName;
        const char* pPath;
    } cases[] = {
        {"data", "x.png", "data/x.png"},
        {"data/", "x.png", "data/x.png"},
        {"data\\", "x.png", "data/x.png"},
        {"a\\b", "x.png", "a/b/x.png"},
        {"", "x.png", "./x.png"},
        {"data", "images\\x.png", "data/x.png"},
        {"data", "sub/x.png", "data/x.png"},
        {"/", "x.png", "/x.png"},
    };
    for (const Case& c : cases) {
        FilesystemResourceProvider provider(c.pFolder);
        EXPECT_EQ(std::string(provider.getPath(c.pName).c_str()), c.pPath) << c.pFolder << " " << c.pName;
    }
    FilesystemResourceProvider nullFolder(nullptr);
    EXPECT_EQ(std::string(nullFolder.getFolder().c_str()), "./");
}

// A content folder "res" inside a temp folder, with a file beside it that no name may reach.
class FolderProviderTest : public ::testing::Test {
protected:
    // A failed ASSERT here keeps the test body from running on a half-built folder. Mixed.Txt and
    // MIXED.txt can exist side by side only where the file system tells case apart.
    void SetUp() override {
        m_sFolder = m_dir.file("res");
        ASSERT_EQ(mkdir(m_sFolder.c_str(), 0755), 0);
        ASSERT_EQ(mkdir((m_sFolder + "/sub").c_str(), 0755), 0);
        // The length is given because the content has a NUL in it, where a plain literal would end
        // after four bytes.
        ASSERT_TRUE(writeFileBytes(m_sFolder + "/Logo.PNG", std::string("\x89PNG\0\x01\x02", 7)));
        ASSERT_TRUE(writeFileBytes(m_sFolder + "/exact.txt", "exact"));
        ASSERT_TRUE(writeFileBytes(m_sFolder + "/Mixed.Txt", "lower i"));
        ASSERT_TRUE(writeFileBytes(m_sFolder + "/MIXED.txt", "upper I"));
        ASSERT_TRUE(writeFileBytes(m_sFolder + "/empty.bin", ""));
        ASSERT_TRUE(writeFileBytes(m_sFolder + "/sub/inner.txt", "inner"));
        ASSERT_TRUE(writeFileBytes(m_dir.file("secret.txt"), "secret"));
    }

    TempDir m_dir{"resource"};
    std::string m_sFolder;
};

// getPath only joins strings, so it gives the name as written when nothing matches and the file's
// own spelling when something does. Folders do not count as files: "sub", "." and ".." are not
// found. "sub/inner.txt" is sought as "inner.txt" in the content folder itself, where there is
// none.
TEST_F(FolderProviderTest, FindsFilesExactlyThenIgnoringCaseAndNeverOutside) {
    FilesystemResourceProvider provider(m_sFolder.c_str());
    const std::string sPng("\x89PNG\0\x01\x02", 7);
    struct Case {
        const char* pName;
        bool bFound;
        std::string sContent;
        const char* pFile; // the file getPath names
    } cases[] = {
        {"exact.txt", true, "exact", "exact.txt"},
        {"images\\logo.png", true, sPng, "Logo.PNG"},
        {"LOGO.PNG", true, sPng, "Logo.PNG"},
        {"sub/exact.txt", true, "exact", "exact.txt"},
        // Several files match ignoring case: the first in byte order ('I' before 'i').
        {"mixed.txt", true, "upper I", "MIXED.txt"},
        {"Mixed.Txt", true, "lower i", "Mixed.Txt"},
        {"empty.bin", true, "", "empty.bin"},
        {"sub/inner.txt", false, "", "inner.txt"},
        {"../secret.txt", false, "", "secret.txt"},
        {"..", false, "", ".."},
        {".", false, "", "."},
        {"sub", false, "", "sub"},
        {"", false, "", ""},
        {"missing.png", false, "", "missing.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        EXPECT_EQ(std::string(provider.getPath(c.pName).c_str()), m_sFolder + "/" + c.pFile);
        ASSERT_EQ(provider.exists(c.pName), c.bFound);
        if (c.bFound) {
            // The framework loads what getPath gave; the name itself loads the same.
            SmartPtr<Resource> pRes(provider.load(provider.getPath(c.pName).c_str()));
            EXPECT_TRUE(pRes->ownsData());
            EXPECT_EQ(bytesOf(*pRes), c.sContent);
            // The temporary SmartPtr lives to the end of the statement, so bytesOf copies the
            // bytes before the resource is freed.
            EXPECT_EQ(bytesOf(*SmartPtr<Resource>(provider.load(c.pName))), c.sContent);
        } else {
            EXPECT_THROW(provider.load(c.pName), FileAccessException);
        }
    }
    // The folder provider lists nothing, even though the folder has files in it.
    EXPECT_EQ(provider.list().getLength(), 0);
    EXPECT_EQ(thrownMessage<FileAccessException>([&] { provider.load("images/missing.png"); }),
              "File::File : '" + m_sFolder + "/missing.png' does not exist");
}

TEST_F(FolderProviderTest, EmptyFolderMeansTheCurrentFolder) {
    // The working folder belongs to the whole process, so it is put back before the results are
    // checked.
    char pOld[4096];
    ASSERT_NE(getcwd(pOld, sizeof pOld), nullptr);
    ASSERT_EQ(chdir(m_sFolder.c_str()), 0);
    FilesystemResourceProvider provider("");
    bool bFound = provider.exists("data/exact.txt");
    // Loads only if the first lookup worked, because load throws for a missing file and the
    // exception would skip the chdir back.
    SmartPtr<Resource> pRes(bFound ? provider.load("logo.png") : nullptr);
    ASSERT_EQ(chdir(pOld), 0);
    EXPECT_TRUE(bFound);
    ASSERT_TRUE(notNULL(pRes));
    EXPECT_EQ(pRes->getSize(), 7);
}

TEST(MemoryResourceProviderTest, StoresUnderLowerCaseNames) {
    // The flags outlive the provider, whose destructor still raises the second one.
    bool bFirstGone = false;
    bool bSecondGone = false;
    MemoryResourceProvider provider;
    provider.add("Logo.PNG", SmartPtr<Resource>(new TrackedResource("first", &bFirstGone)));
    EXPECT_TRUE(provider.exists("logo.png"));
    EXPECT_TRUE(provider.exists("LOGO.png"));
    EXPECT_FALSE(provider.exists("logo"));
    EXPECT_EQ(std::string(provider.getPath("Logo.PNG").c_str()), "Logo.PNG");
    List<String> lNames = provider.list();
    ASSERT_EQ(lNames.getLength(), 1);
    EXPECT_EQ(lNames[0], "logo.png");

    // load hands out the stored resource itself.
    Resource* pLoaded = provider.load("LOGO.PNG");
    EXPECT_EQ(provider.load("logo.png"), pLoaded);
    EXPECT_EQ(pLoaded->getRefCount(), 1);
    EXPECT_EQ(pLoaded->toString(), "first");

    // A name that differs only in case replaces and releases the first resource.
    provider.add("LOGO.png", SmartPtr<Resource>(new TrackedResource("second", &bSecondGone)));
    EXPECT_TRUE(bFirstGone);
    EXPECT_EQ(provider.load("logo.png")->toString(), "second");
    EXPECT_EQ(provider.list().getLength(), 1);

    // The message carries the lower-case key, not the name as it was asked for.
    EXPECT_EQ(thrownMessage<FatalErrorException>([&] { provider.load("Missing.PNG"); }),
              "Hash key not found : \"missing.png\"");
    EXPECT_FALSE(bSecondGone);
}

// The provider is deleted through its base class, so its references are given back only if the
// destructor is virtual. The count goes from 2 to 1, and the resource lives on until pKept lets
// go.
TEST(MemoryResourceProviderTest, ReleasesItsResourcesWhenDestroyed) {
    bool bGone = false;
    SmartPtr<Resource> pKept(new TrackedResource("kept", &bGone));
    {
        std::unique_ptr<ResourceProvider> pProvider(new MemoryResourceProvider());
        static_cast<MemoryResourceProvider*>(pProvider.get())->add("a", pKept);
        EXPECT_EQ(pKept->getRefCount(), 2);
    }
    EXPECT_EQ(pKept->getRefCount(), 1);
    pKept = nullptr;
    EXPECT_TRUE(bGone);
}

} // namespace
