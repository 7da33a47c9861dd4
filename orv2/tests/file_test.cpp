/*
 * Runs File and Directory against real files in a temporary folder, and against /dev/full for
 * writes that fail. Results are mostly checked from outside, by reading the bytes back once the
 * File has been closed or has left its scope, because written data may still sit in its buffer
 * until then. Open modes are numbers: 1 reads an existing file, 2 creates or truncates for
 * writing, and 3 reads and writes while keeping the content. Failures on open and close arrive as
 * FileAccessException, whereas reads and writes report them through their counts.
 */
#include "orv2/file.h"

#include "orv2/error.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using namespace ORV;
using qoxtest::readFileBytes;
using qoxtest::TempDir;
using qoxtest::writeFileBytes;

namespace {

// The copy ends at the first NUL, so comparisons made through this helper see just the text before
// it.
std::string str(const String& s) {
    return std::string(s.c_str());
}

// The message of the FileAccessException that opening path in mode throws; "" when it opens.
std::string openError(const std::string& sPath, int nMode) {
    try {
        File f(sPath.c_str(), nMode);
    } catch (const FileAccessException& e) {
        return e.getMessage();
    }
    return "";
}

// Writes to the Linux device /dev/full fail with ENOSPC. The character device check keeps an
// ordinary file of that name from being taken for it.
bool haveDevFull() {
    struct stat st;
    return stat("/dev/full", &st) == 0 && S_ISCHR(st.st_mode);
}

} // namespace

TEST(File, OpenFailuresAreReportedWithTheirReason) {
    TempDir dir("file");
    const std::string sPlain = dir.file("plain.txt");
    ASSERT_TRUE(writeFileBytes(sPlain, "x"));
    const std::string sUnderFile = sPlain + "/inner"; // a folder that can never exist
    const std::string sMissing = dir.file("missing.bin");

    struct Case {
        std::string sPath;
        int nMode;
        std::string sMessage;
    };
    // Mode 1 reports anything that is not a readable file as missing, without an error number.
    // Modes 2 and 3 name the C open mode and the errno: ENOTDIR below a plain file, EISDIR for a
    // folder, ENOENT for an empty path.
    const Case cases[] = {
        {sMissing, 1, "File::File : '" + sMissing + "' does not exist"},
        {"", 1, "File::File : '' does not exist"},
        {dir.path(), 1, "File::File : '" + dir.path() + "' does not exist"}, // a folder is not a file
        {sPlain, 7, "File::File : unknown mode '7'"},
        {sPlain, 0, "File::File : unknown mode '0'"},
        {sUnderFile, 2,
         "File::File : can't open file " + sUnderFile + " (wb) [" + std::to_string(ENOTDIR) + "]"},
        {sUnderFile, 3,
         "File::File : can't open file " + sUnderFile + " (r+b) [" + std::to_string(ENOTDIR) + "]"},
        {dir.path(), 2,
         "File::File : can't open file " + dir.path() + " (wb) [" + std::to_string(EISDIR) + "]"},
        {dir.path(), 3,
         "File::File : can't open file " + dir.path() + " (r+b) [" + std::to_string(EISDIR) + "]"},
        {"", 2, "File::File : can't open file  (wb) [" + std::to_string(ENOENT) + "]"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(openError(c.sPath, c.nMode), c.sMessage) << c.sPath << " mode " << c.nMode;
    }
    EXPECT_EQ(readFileBytes(sPlain), "x"); // an unknown mode leaves the file alone
}

TEST(File, ModesCreateTruncateAndKeep) {
    TempDir dir("file");
    const std::string sPath = dir.file("data.bin");

    {
        // The block ends the File's life, which puts its bytes on disk before they are read back
        // below.
        File f(sPath.c_str(), 3); // missing: created empty
        EXPECT_EQ(f.tell(), 0);
        EXPECT_EQ(f.size(), 0);
        EXPECT_TRUE(f.hasMode(1));
        EXPECT_TRUE(f.hasMode(2));
        EXPECT_TRUE(f.hasMode(3));
        EXPECT_EQ(f.write(6, "abcdef"), 6);
    }
    EXPECT_EQ(readFileBytes(sPath), "abcdef");

    {
        File f(sPath.c_str(), 3); // existing: kept, positioned at 0
        EXPECT_EQ(f.tell(), 0);
        char aBuf[4] = {};
        EXPECT_EQ(f.read(2, aBuf), 2);
        EXPECT_EQ(std::string(aBuf, 2), "ab");
        // C stdio needs a positioning call between reading and writing on one stream. The test
        // makes none, so File has to cope with the change of direction itself, here and again at
        // the next read.
        EXPECT_EQ(f.write(2, "XY"), 2); // switching from reading to writing in place
        // The position is now 4 of 6, so a request for four bytes returns the two that remain.
        EXPECT_EQ(f.read(4, aBuf), 2);
        EXPECT_EQ(std::string(aBuf, 2), "ef");
    }
    EXPECT_EQ(readFileBytes(sPath), "abXYef");

    // A File that lost data complains on stderr when destroyed. Capturing it shows that a refused
    // write does not count as lost data.
    testing::internal::CaptureStderr();
    {
        File f(sPath.c_str(), 1);
        EXPECT_TRUE(f.hasMode(1));
        EXPECT_FALSE(f.hasMode(2));
        EXPECT_FALSE(f.hasMode(3));
        EXPECT_EQ(f.size(), 6);
        EXPECT_EQ(f.write(1, "z"), 0); // a read-only file accepts nothing, and that loses no data
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    {
        File f(sPath.c_str(), 2); // truncated
        EXPECT_TRUE(f.hasMode(2));
        EXPECT_FALSE(f.hasMode(1));
        EXPECT_EQ(f.size(), 0);
        EXPECT_EQ(f.write(3, "new"), 3);
        char c;
        // A file opened for writing alone gives no bytes, and the failed read must not disturb the
        // calls that follow.
        EXPECT_EQ(f.read(1, &c), 0);
        // Moves away from the end, so that a size() which left the position at the end would show
        // up as 3 instead of 1.
        f.seek(1);
        EXPECT_EQ(f.size(), 3);
        EXPECT_EQ(f.tell(), 1); // size keeps the position
    }
    EXPECT_EQ(readFileBytes(sPath), "new");
}

TEST(File, ReadAllReadsFromThePositionToTheEnd) {
    TempDir dir("file");
    const std::string sPath = dir.file("five.txt");
    ASSERT_TRUE(writeFileBytes(sPath, "hello"));
    {
        File f(sPath.c_str(), 1);
        EXPECT_FALSE(f.isEof());
        EXPECT_EQ(str(f.readAll()), "hello");
        // The first call consumed everything, so a second one starts at the end and returns an
        // empty text.
        EXPECT_EQ(str(f.readAll()), "");
        EXPECT_TRUE(f.isEof());
    }
    {
        File f(sPath.c_str(), 1);
        char aBuf[2];
        ASSERT_EQ(f.read(2, aBuf), 2);
        String sRest("stale text that must go");
        // Two bytes are already read, so three remain. The old, longer text must be replaced as a
        // whole, not overwritten in part.
        EXPECT_EQ(f.readAllInto(sRest), 3);
        EXPECT_EQ(str(sRest), "llo");
    }
    {
        // The explicit length of 5 keeps the NUL and the bytes after it; without it the string
        // would end after "ab".
        ASSERT_TRUE(writeFileBytes(sPath, std::string("ab\0cd", 5)));
        File f(sPath.c_str(), 1);
        String sText;
        EXPECT_EQ(f.readAllInto(sText), 5); // all bytes are read; the text ends at the NUL
        EXPECT_EQ(str(sText), "ab");
    }
    {
        ASSERT_TRUE(writeFileBytes(sPath, ""));
        File f(sPath.c_str(), 1);
        String sText("x");
        // An empty file still has to clear the target, which held "x" before the call.
        EXPECT_EQ(f.readAllInto(sText), 0);
        EXPECT_EQ(str(sText), "");
    }
}

TEST(File, ReadLineKeepsLineEndsAndSplitsLongLines) {
    TempDir dir("file");
    const std::string sPath = dir.file("lines.txt");
    const std::string sLong(5000, 'x');
    ASSERT_TRUE(writeFileBytes(sPath, "a\nc\r\n\n" + sLong + "\nb"));
    File f(sPath.c_str(), 1);
    // One call returns at most 4095 characters, so the line of 5000 comes as 4095 and then 905
    // plus its newline. The last line has no newline to return, and reads past the end keep giving
    // an empty text.
    const std::string expected[] = {"a\n", "c\r\n", "\n", sLong.substr(0, 4095), sLong.substr(4095) + "\n",
                                    "b",   "",      ""};
    // The order matters, since each call continues where the one before it stopped.
    for (const std::string& sLine : expected) {
        EXPECT_EQ(str(f.readLine()), sLine);
    }
    EXPECT_TRUE(f.isEof());
}

TEST(File, PrintfWritesTheFormattedTextOnly) {
    TempDir dir("file");
    const std::string sPath = dir.file("out.txt");
    {
        File f(sPath.c_str(), 2);
        EXPECT_EQ(f.printf("%s=%d;", "n", 42), 5);
        EXPECT_EQ(f.printf("%s", ""), 0);
        // 2.25 is exact in binary and the tie rounds to the even digit, giving 2.2. Padded with
        // zeros to width 5 that is "002.2", and the newline makes six bytes.
        EXPECT_EQ(f.printf("%05.1f\n", 2.25), 6);
        // The return value counts the bytes written after the cut, not the 5000 that were asked
        // for.
        EXPECT_EQ(f.printf("%s", std::string(5000, 'y').c_str()), 4095); // cut like String::format
    }
    EXPECT_EQ(readFileBytes(sPath), "n=42;002.2\n" + std::string(4095, 'y'));
}

TEST(File, ExistsAndRemove) {
    TempDir dir("file");
    const std::string sPlain = dir.file("plain.txt");
    const std::string sEmpty = dir.file("empty.txt");
    const std::string sFolder = dir.file("folder");
    ASSERT_TRUE(writeFileBytes(sPlain, "x"));
    ASSERT_TRUE(writeFileBytes(sEmpty, ""));
    ASSERT_EQ(mkdir(sFolder.c_str(), 0755), 0);
    // A pipe nobody writes to: opening it the ordinary way would wait for ever.
    const std::string sPipe = dir.file("pipe");
    ASSERT_EQ(mkfifo(sPipe.c_str(), 0600), 0);

    struct Case {
        // Borrowed pointer: the strings it comes from must outlive the table, which is why they
        // are named variables and not temporaries.
        const char* pPath;
        bool bExists;
    };
    const std::string sUnderFile = sPlain + "/inner";
    const std::string sMissing = dir.file("missing");
    // Regular files count, even empty ones, and so does the device /dev/null. Folders, pipes, null
    // and the empty path do not.
    const Case cases[] = {{nullptr, false},          {"", false},
                          {sPlain.c_str(), true},    {sEmpty.c_str(), true},
                          {sFolder.c_str(), false},  {sUnderFile.c_str(), false},
                          {sMissing.c_str(), false}, {sPipe.c_str(), false},
                          {"/dev/null", true}};
    // SIGALRM ends the process by default, so a blocked open cannot outlast 30 seconds.
    alarm(30); // a wait ends the test instead of hanging it
    for (const char* pMode : {"rb", "wb", "ab", "r+b"}) {
        // Cleared so that the value checked below must come from this call and not from an earlier
        // failure.
        errno = 0;
        EXPECT_EQ(File::openFile(sPipe.c_str(), pMode), nullptr) << pMode;
        // POSIX gives ENXIO when a pipe without a reader is opened for writing without waiting.
        // The same value is expected for reading, where such an open would otherwise succeed.
        EXPECT_EQ(errno, ENXIO) << pMode;
    }
    for (const Case& c : cases) {
        // Streaming a null char pointer is undefined, so the message substitutes a text for it.
        EXPECT_EQ(File::exists(c.pPath), c.bExists) << (c.pPath ? c.pPath : "(null)");
    }

    File::remove(sPlain.c_str());
    EXPECT_FALSE(File::exists(sPlain.c_str()));
    File::remove(sPlain.c_str()); // already gone: nothing happens
    File::remove(nullptr);
    File::remove(sFolder.c_str()); // a folder is not a file: it stays
    File::remove(sPipe.c_str());   // nor is a pipe
    // Cancels the pending alarm, which would otherwise kill a later test in the same process.
    alarm(0);
    struct stat st;
    // Checked with stat because File::exists is false for folders and pipes whether or not they
    // are still there.
    EXPECT_EQ(stat(sFolder.c_str(), &st), 0);
    EXPECT_EQ(stat(sPipe.c_str(), &st), 0);
}

TEST(File, LostWritesAreReportedOnClose) {
    if (!haveDevFull()) {
        GTEST_SKIP() << "no /dev/full";
    }
    {
        // Buffered bytes that cannot be written out: the write looks fine, close does not.
        File f("/dev/full", 2);
        // Ten bytes fit in the buffer, so the device has not been asked yet and the full count
        // comes back.
        EXPECT_EQ(f.write(10, "0123456789"), 10);
        try {
            f.close();
            ADD_FAILURE() << "close reported success";
        } catch (const FileAccessException& e) {
            EXPECT_STREQ(
                e.getMessage(),
                ("File::close : writing '/dev/full' failed [" + std::to_string(ENOSPC) + "]").c_str());
        }
        // A close that throws still closes the file. The calls below rely on this: they find a
        // closed file and return 0 or -1 instead of throwing.
        EXPECT_FALSE(f.isOpen());
        f.close(); // once closed, nothing more
        EXPECT_EQ(f.write(1, "x"), 0);
        char c;
        EXPECT_EQ(f.read(1, &c), 0);
        EXPECT_EQ(f.tell(), -1);
        EXPECT_TRUE(f.isEof());
    }
    {
        // A write larger than the buffer comes back short at once, and close still reports it.
        std::string sBig(1 << 20, 'z');
        File f("/dev/full", 2);
        // One mebibyte has to reach the device during the call, so the count is already short
        // here.
        EXPECT_LT(f.write(static_cast<int>(sBig.size()), sBig.data()), static_cast<int>(sBig.size()));
        EXPECT_THROW(f.close(), FileAccessException);
    }
    {
        // Without close, the destructor cannot throw but does not stay silent.
        testing::internal::CaptureStderr();
        {
            // The inner block makes the destructor run while stderr is still being captured.
            File f("/dev/full", 2);
            f.write(3, "abc");
        }
        std::string sErr = testing::internal::GetCapturedStderr();
        EXPECT_NE(sErr.find("writing '/dev/full' failed"), std::string::npos) << sErr;
    }
}

TEST(File, CarriesTypedStreamData) {
    TempDir dir("file");
    const std::string sPath = dir.file("typed.bin");
    for (bool bLittle : {true, false}) {
        {
            File f(sPath.c_str(), 2);
            // Byte order is a setting of the stream object and is not stored in the file, so the
            // reader below must be given the same value.
            f.setLittleEndian(bLittle);
            EXPECT_TRUE(f.writeInt32(0x01020304));
            EXPECT_TRUE(f.writeString("abc"));
            EXPECT_TRUE(f.writeVarInt(300));
            f.close();
        }
        // Byte order changes the integer alone. 300 is stored seven bits at a time, low part
        // first: 44 with the high bit set is 0xAC, then 300 >> 7 is 2. The literal is split before
        // "abc" because those letters are hex digits and would be read as part of the \x03 escape.
        EXPECT_EQ(readFileBytes(sPath), std::string(bLittle ? "\x04\x03\x02\x01" : "\x01\x02\x03\x04") +
                                            "\x12\x03"
                                            "abc\xAC\x02");
        File f(sPath.c_str(), 1);
        f.setLittleEndian(bLittle);
        EXPECT_EQ(f.readInt32(), 0x01020304);
        EXPECT_EQ(str(f.readString()), "abc");
        EXPECT_EQ(f.readVarInt(), 300);
        EXPECT_THROW(f.readInt32(), BadStreamFormatException); // the data has ended
    }
}

TEST(File, CloseOfAGoodFileIsQuiet) {
    TempDir dir("file");
    const std::string sPath = dir.file("ok.txt");
    File f(sPath.c_str(), 2);
    EXPECT_EQ(f.write(2, "ok"), 2);
    EXPECT_NO_THROW(f.close());
    // The File is still in scope, so these bytes were written out by close and not by the
    // destructor.
    EXPECT_EQ(readFileBytes(sPath), "ok");
}

TEST(Directory, ListsEveryEntryWithItsType) {
    TempDir dir("dir");
    ASSERT_TRUE(writeFileBytes(dir.file("a.txt"), "a"));
    ASSERT_TRUE(writeFileBytes(dir.file("b"), ""));
    ASSERT_EQ(mkdir(dir.file("sub").c_str(), 0755), 0);
    // Link targets are relative to the folder holding the link, so "sub" and "a.txt" resolve and
    // "nowhere" does not.
    ASSERT_EQ(symlink("sub", dir.file("linkdir").c_str()), 0);
    ASSERT_EQ(symlink("a.txt", dir.file("linkfile").c_str()), 0);
    ASSERT_EQ(symlink("nowhere", dir.file("dangling").c_str()), 0);
    // Type 2 is a folder and 1 is everything else here. Links take the type of their target, and a
    // dangling one falls back to 1. A map is used because a folder lists its entries in no fixed
    // order.
    const std::map<std::string, int> expected = {{".", 2},        {"..", 2},      {"a.txt", 1},
                                                 {"b", 1},        {"sub", 2},     {"linkdir", 2},
                                                 {"linkfile", 1}, {"dangling", 1}};

    // The second form checks that trailing slashes are dropped from the stored path.
    for (const std::string& sPath : {dir.path(), dir.path() + "//"}) {
        Directory d(sPath.c_str());
        EXPECT_EQ(str(d.getPath()), dir.path());
        List<SmartPtr<DirEntry>> entries = d.getEntries();
        std::map<std::string, int> found;
        for (int i = 0; i < entries.getLength(); ++i) {
            found[str(entries.get(i)->getName())] = entries.get(i)->getType();
        }
        EXPECT_EQ(found, expected) << sPath;
        // The map would merge an entry that was listed twice, so the length is compared as well.
        EXPECT_EQ(entries.getLength(), static_cast<int>(expected.size()));
    }
}

TEST(Directory, CachesItsFirstListing) {
    TempDir dir("dir");
    ASSERT_TRUE(writeFileBytes(dir.file("one"), ""));
    Directory d(dir.path().c_str());
    List<SmartPtr<DirEntry>> first = d.getEntries();
    // The three are ".", ".." and "one".
    ASSERT_EQ(first.getLength(), 3);

    ASSERT_TRUE(writeFileBytes(dir.file("two"), ""));
    // Changing the returned list must not reach the cache, or the second listing would have four
    // entries.
    first.append(SmartPtr<DirEntry>(new DirEntry("extra", 1))); // the caller's copy only
    List<SmartPtr<DirEntry>> second = d.getEntries();
    ASSERT_EQ(second.getLength(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(second.get(i), first.get(i)); // the same shared entries
    }
}

TEST(Directory, UnreadableFoldersListNothingUntilTheyAppear) {
    TempDir dir("dir");
    const std::string sPlain = dir.file("plain");
    ASSERT_TRUE(writeFileBytes(sPlain, "x"));
    for (const std::string& sPath : {dir.file("missing"), sPlain, sPlain + "/inner", std::string()}) {
        Directory d(sPath.c_str());
        EXPECT_EQ(d.getEntries().getLength(), 0) << sPath;
    }

    const std::string sLater = dir.file("later");
    // Created before the folder exists. The constructor accepts that, and the same object finds
    // the folder later.
    Directory d(sLater.c_str());
    EXPECT_EQ(d.getEntries().getLength(), 0);
    ASSERT_EQ(mkdir(sLater.c_str(), 0755), 0);
    EXPECT_EQ(d.getEntries().getLength(), 2); // an empty listing is tried again: "." and ".."

    // Dropping trailing slashes must leave one of them here, or the root would become an empty
    // path.
    Directory root("///");
    EXPECT_EQ(str(root.getPath()), "/");
    EXPECT_GT(root.getEntries().getLength(), 2);
}
