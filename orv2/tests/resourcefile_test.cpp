/*
 * Checks the archive format from both ends: ResourceFileCompiler writes archives that ResourceFile
 * and a separate Python reader open, and a Python writer makes archives, good and damaged, for
 * ResourceFile. An archive is a 12-byte header, the compressed entries and a compressed index
 * whose offset the header stores. Opening reads and checks the header and the index, while an
 * entry's data is inflated only when it is loaded. Damage therefore shows at one of two moments,
 * and the tests compare the messages of each. Writing has a fixed order: header, entries, finish.
 */
#include "orv2/resourcefile.h"

#include "orv2/file.h"
#include "orv2/memstream.h"

#include "support/byte_streams.h"
#include "support/list_items.h"
#include "support/python_oracle.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <sys/stat.h>
#include <vector>

using namespace ORV;
using qoxtest::readFileBytes;
using qoxtest::TempDir;
using qoxtest::thrownMessage;
using qoxtest::toHex;
using qoxtest::writeFileBytes;

namespace {

// What goes into an archive: the name in its original spelling and the data before compression.
struct Entry {
    std::string sName;
    std::string sData;
};

// Lines of text, repetitive like the game's tables and scripts.
std::string textData(int nBytes) {
    std::string s;
    // Adds whole lines until there are enough bytes; the last line is then cut to give exactly
    // nBytes.
    for (int i = 0; static_cast<int>(s.size()) < nBytes; ++i) {
        s += "customer " + std::to_string(i % 37) + " orders beer\tpatience 12.5\r\n";
    }
    return s.substr(0, static_cast<size_t>(nBytes));
}

// RGBA rows of a gradient with a flat background: the shape of decoded images.
std::string pixelData(int nBytes) {
    std::string s(static_cast<size_t>(nBytes), '\0');
    for (int i = 0; i < nBytes; ++i) {
        int nPixel = i / 4;
        // Byte i belongs to pixel i / 4 and channel i % 4, and the fourth channel is constant.
        // Byte 1201 is channel 1 of pixel 300, which gives 300 / 3 + 20 = 120. The largest value
        // is 639 / 3 + 40 = 253, so nothing wraps around.
        s[static_cast<size_t>(i)] = static_cast<char>(i % 4 == 3 ? 0xFF : (nPixel % 640) / 3 + (i % 4) * 20);
    }
    return s;
}

// Noise hardly compresses, so its stored form stays about as long as the data. The same seed gives
// the same bytes on each run.
std::string randomData(int nBytes, unsigned nSeed) {
    std::mt19937 gen(nSeed);
    std::string s(static_cast<size_t>(nBytes), '\0');
    for (char& c : s) {
        c = static_cast<char>(gen() & 0xFF);
    }
    return s;
}

std::string bytesOf(const Resource& r) {
    return std::string(r.getData(), static_cast<size_t>(r.getSize()));
}

// Folds ASCII letters only, whatever the locale, to give the spelling under which the archive
// lists its names.
std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; });
    return s;
}

// Puts the names into a fixed order, so the tests do not depend on the order in which the archive
// lists them.
std::vector<std::string> sorted(const List<String>& lNames) {
    std::vector<std::string> v = qoxtest::texts(lNames);
    std::sort(v.begin(), v.end());
    return v;
}

// The index offset stored in a little-endian archive's header.
int storedIndexOffset(const std::string& sArchive) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(sArchive.data()) + 8;
    // The lowest byte comes first: 2C 01 00 00 is 0x2C + 1 * 256 = 300. The top byte is made
    // unsigned before its shift, since a value of 0x80 or more would not fit a signed int.
    return static_cast<int>(p[0] | p[1] << 8 | p[2] << 16 | static_cast<unsigned>(p[3]) << 24);
}

// Runs the independent Python writer and reader of archives (tests/support/resource_archive.py).
std::string runArchiveTool(const std::vector<std::string>& args) {
    static const char* kScript = "import sys\n"
                                 "sys.path.insert(0, sys.argv[1])\n"
                                 "import resource_archive\n"
                                 "sys.exit(resource_archive.main(['resource_archive'] + sys.argv[2:]))\n";
    // The first argument is the module's folder, which the script puts on Python's search path.
    // The others reach the tool's main behind a program name, as on a command line.
    std::vector<std::string> argv{std::string(QOX_SOURCE_DIR) + "/orv2/tests/support"};
    argv.insert(argv.end(), args.begin(), args.end());
    // The environment variable keeps Python from leaving a bytecode cache in the source tree.
    qoxtest::PythonResult result = qoxtest::runPython(kScript, argv, {{"PYTHONDONTWRITEBYTECODE", "1"}});
    // EXPECT and not ASSERT, because ASSERT returns without a value and this function has to
    // return a string.
    EXPECT_EQ(result.nExitCode, 0) << "resource_archive.py " << args[0];
    return result.sOutput;
}

// Writes an archive with the Python writer; sOptions are further JSON members (write_archive's
// keyword arguments, bytes in hex).
void writeWithPython(const TempDir& dir, const std::string& sPath, const std::vector<Entry>& entries,
                     const std::string& sOptions = "") {
    // Names and data travel as hex, so NUL bytes, quotes and line breaks need no JSON escaping.
    // Further options are appended as members of the same object.
    std::string sJson = "{\"entries\": [";
    for (size_t i = 0; i < entries.size(); ++i) {
        sJson +=
            (i > 0 ? ", [\"" : "[\"") + toHex(entries[i].sName) + "\", \"" + toHex(entries[i].sData) + "\"]";
    }
    sJson += "]" + (sOptions.empty() ? std::string() : ", " + sOptions) + "}";
    std::string sSpec = dir.file("spec.json");
    // A failed ASSERT leaves only this helper; the calling test goes on. The spec file is
    // overwritten by each call for the same folder.
    ASSERT_TRUE(writeFileBytes(sSpec, sJson));
    runArchiveTool({"write", sSpec, sPath});
}

// The message of the FatalErrorException that opening the archive throws; "" when it opens.
std::string openError(const std::string& sPath) {
    return thrownMessage<FatalErrorException>([&] { ResourceFile archive(sPath.c_str()); });
}

// Writes entries with ResourceFileCompiler into sPath; returns the compressed sizes.
std::vector<int> compile(const std::string& sPath, const std::vector<Entry>& entries, int nLevel) {
    std::vector<int> sizes;
    SmartPtr<ResourceFileCompiler> pCompiler(
        new ResourceFileCompiler(SmartPtr<Stream>(new File(sPath.c_str(), 2))));
    // The level is set before anything is written. The archive can be opened only after finish,
    // and when the function returns the compiler is released, and the file with it.
    pCompiler->setCompressionLevel(nLevel);
    pCompiler->writeHeader();
    for (const Entry& e : entries) {
        MemStream data(e.sData.data(), static_cast<int>(e.sData.size()));
        sizes.push_back(pCompiler->addResource(&data, e.sName.c_str()));
    }
    pCompiler->finish();
    return sizes;
}

TEST(ResourceFileTest, CompiledArchiveReadsBackEntryByEntry) {
    TempDir dir("archive");
    const std::vector<Entry> entries = {
        {"Readme.TXT", textData(20000)},
        {"images/Logo.png", pixelData(150000)}, // more than one 64 KB chunk
        {"empty.bin", ""},
        {"noise.bin", randomData(70000, 7)},
    };
    // In zlib's terms -1 is the default level and 0 stores without compressing, so the archive
    // must read back the same whether or not the data shrinks.
    for (int nLevel : {-1, 0}) {
        SCOPED_TRACE(nLevel);
        std::string sPath = dir.file("compiled" + std::to_string(nLevel) + ".dat");
        std::vector<int> sizes = compile(sPath, entries, nLevel);
        std::string sArchive = readFileBytes(sPath);

        // The entries' compressed data fills the space between the header and the index.
        int nSum = 0;
        for (int n : sizes) {
            nSum += n;
        }
        int nIdxOff = storedIndexOffset(sArchive);
        // The header takes 12 bytes and nothing lies between the entries. Compressed sizes of 100
        // and 50, for instance, would put the index at 162.
        EXPECT_EQ(12 + nSum, nIdxOff);
        EXPECT_LT(nIdxOff, static_cast<int>(sArchive.size()));

        ResourceFile archive(sPath.c_str());
        // The list gives names in lower case, while getPath below returns the name as it was
        // passed.
        EXPECT_EQ(sorted(archive.list()),
                  (std::vector<std::string>{"empty.bin", "images/logo.png", "noise.bin", "readme.txt"}));
        for (const Entry& e : entries) {
            SCOPED_TRACE(e.sName);
            EXPECT_TRUE(archive.exists(e.sName.c_str()));
            EXPECT_EQ(std::string(archive.getPath(e.sName.c_str()).c_str()), e.sName);
            // The size is that of the data after inflating, known from the index without loading
            // the entry.
            EXPECT_EQ(archive.getSize(e.sName.c_str()), static_cast<int>(e.sData.size()));
            SmartPtr<Resource> pRes(archive.load(e.sName.c_str()));
            EXPECT_TRUE(pRes->ownsData());
            EXPECT_EQ(bytesOf(*pRes), e.sData);
        }
        // Case folds; separators are compared as they are.
        EXPECT_TRUE(archive.exists("IMAGES/LOGO.PNG"));
        EXPECT_EQ(bytesOf(*SmartPtr<Resource>(archive.load("IMAGES/LOGO.PNG"))), entries[1].sData);
        EXPECT_FALSE(archive.exists("images\\logo.png"));
        EXPECT_FALSE(archive.exists("logo.png"));

        // The independent reader agrees field for field.
        std::vector<std::string> lines = qoxtest::splitLines(runArchiveTool({"read", sPath}));
        // The reader prints one line for the header, with the format tag, the index offset and the
        // entry count, and then one line for each entry in the order they were written.
        ASSERT_EQ(lines.size(), entries.size() + 1);
        EXPECT_EQ(lines[0], "header 0146524F " + std::to_string(nIdxOff) + " 4");
        // The list is newly made for the caller, who has to delete it.
        std::unique_ptr<List<ResourceFileEntry*>> pEntries(archive.getEntries());
        ASSERT_EQ(pEntries->getLength(), 4);
        for (size_t i = 0; i < entries.size(); ++i) {
            // Stays -1 if the name is not found, which makes the comparison with the reader's line
            // fail. The entries keep their original spelling, so the names are compared without
            // folding.
            int nOffset = -1;
            for (int j = 0; j < pEntries->getLength(); ++j) {
                if ((*pEntries)[j]->getName() == entries[i].sName.c_str()) {
                    nOffset = (*pEntries)[j]->getOffset();
                }
            }
            std::string sHex = toHex(entries[i].sData);
            // Brings the hex text into the form the Python reader prints, without spaces and in
            // lower case.
            sHex.erase(std::remove(sHex.begin(), sHex.end(), ' '), sHex.end());
            std::transform(sHex.begin(), sHex.end(), sHex.begin(), ::tolower);
            EXPECT_EQ(lines[i + 1], entries[i].sName + "\t" + std::to_string(nOffset) + "\t" +
                                        std::to_string(entries[i].sData.size()) + "\t1\t" + sHex);
        }
    }
}

TEST(ResourceFileTest, ArchivesOfTheIndependentWriterOpenInBothByteOrders) {
    TempDir dir("archive");
    const std::vector<Entry> entries = {
        {"Dup.txt", "first"},
        {"data/Blob.bin", randomData(100000, 3)},
        {"empty", ""},
        {"DUP.TXT", "second"}, // differs only in case: the later entry wins
        {"nul.bin", std::string("\0\1\0", 3)},
    };
    for (bool bBigEndian : {false, true}) {
        SCOPED_TRACE(bBigEndian);
        std::string sPath = dir.file(bBigEndian ? "be.dat" : "le.dat");
        writeWithPython(dir, sPath, entries, bBigEndian ? "\"big_endian\": true" : "");
        ResourceFile archive(sPath.c_str());
        EXPECT_EQ(sorted(archive.list()),
                  (std::vector<std::string>{"data/blob.bin", "dup.txt", "empty", "nul.bin"}));
        // Starts at 1 because the first entry, Dup.txt, has been replaced by DUP.TXT. Five entries
        // were written, but four names are left.
        for (size_t i = 1; i < entries.size(); ++i) {
            SmartPtr<Resource> pRes(archive.load(entries[i].sName.c_str()));
            EXPECT_EQ(bytesOf(*pRes), entries[i].sData) << entries[i].sName;
            EXPECT_EQ(archive.getSize(lower(entries[i].sName).c_str()),
                      static_cast<int>(entries[i].sData.size()));
        }
        EXPECT_EQ(bytesOf(*SmartPtr<Resource>(archive.load("dup.TXT"))), "second");
        std::unique_ptr<List<ResourceFileEntry*>> pEntries(archive.getEntries());
        EXPECT_EQ(pEntries->getLength(), 4);

        std::string sEmpty = dir.file(bBigEndian ? "empty-be.dat" : "empty-le.dat");
        writeWithPython(dir, sEmpty, {}, bBigEndian ? "\"big_endian\": true" : "");
        // An archive without entries is valid: it opens, lists nothing and finds no name, not even
        // the empty one.
        ResourceFile none(sEmpty.c_str());
        EXPECT_EQ(none.list().getLength(), 0);
        EXPECT_FALSE(none.exists(""));
        EXPECT_FALSE(none.exists("dup.txt"));
    }
}

TEST(ResourceFileTest, DamagedArchivesFailWithTheirMessages) {
    TempDir dir("archive");
    const std::vector<Entry> entries = {{"a.txt", "hello archive"}, {"B.bin", randomData(300, 5)}};
    const std::string kCorrupt = "ResourceFile::ResourceFile : index is corrupt [";
    // Bytes after the list, so that the count leaves room for one more entry than is read.
    const std::string kPadding = "\"index_tail\": \"" + std::string(80, '0') + "\"";
    // The top byte of a tag is its version and the low 24 bits identify the format: 38163023 is
    // 0x0246524F, the right letters with version 2. The version is read as a signed byte, so 0x80
    // is reported as -128. nDbgStep tells how far opening had come: 0 in the header and the
    // offset, 1 while the index inflates, 3 while its list is read, 6 while the entries are
    // checked against the file.
    struct Case {
        const char* pLabel;
        // Under extra_elements, 02 is a null entry, and 01 with a little-endian number refers back
        // to an object read earlier. Number 1 is a.txt, which is then listed twice, and number 9
        // does not exist.
        std::string sOptions;              // for the Python writer
        // Parts and not whole messages, because source paths and positions stand between them and
        // may change. The index offset depends on how well the entries compress, so it is filled
        // in for each archive.
        std::vector<std::string> expected; // parts of the message; %IDX% is the index offset
    } cases[] = {
        {"bad magic", "\"magic\": \"58595A\"", {"ResourceFile::ResourceFile : bad header"}},
        {"foreign letters",
         "\"format_tag\": 21185089", // 0x01434241, read last big-endian
         {"ResourceFile::ResourceFile : bad stream format : 0046524F, got 00424301"}},
        {"foreign letters, big-endian",
         "\"format_tag\": 21185089, \"big_endian\": true",
         {"ResourceFile::ResourceFile : bad stream format : 0046524F, got 00434241"}},
        {"version 2", "\"format_tag\": 38163023", {"ResourceFile::ResourceFile : unknown format version 2"}},
        {"version 0x80, big-endian",
         "\"format_tag\": 2152092239, \"big_endian\": true",
         {"ResourceFile::ResourceFile : unknown format version -128"}},
        {"cut in the header",
         "\"truncate\": 10",
         {kCorrupt + "BadStreamFormatException : ", "] nDbgStep = 0 nIdxOff = 0"}},
        {"index offset past the end",
         "\"idx_off\": 100000",
         {kCorrupt + "BadStreamFormatException : ResourceFile::readIndex : index offset outside the file",
          "nDbgStep = 0 nIdxOff = 100000"}},
        {"index offset in the header", "\"idx_off\": 4", {"index offset outside the file", "nIdxOff = 4"}},
        {"list tag 0x13",
         "\"list_tag\": 19",
         {kCorrupt + "BadStreamFormatException : List::persistFrom : bad stream format\n at ", "list_impl.h(",
          ")] nDbgStep = 3 nIdxOff = %IDX%"}},
        {"record tag",
         "\"record_tag\": 21317971", // 0x01454953
         {kCorrupt + "FatalErrorException : ResourceFileEntry::persistFrom : bad stream format : 00454952, "
                     "got 00454953 at ",
          "nDbgStep = 3 nIdxOff = %IDX%"}},
        {"record version 2",
         "\"record_tag\": 38095186",
         {"[FatalErrorException : ResourceFileEntry::persistFrom : unknown format version 2 at ",
          "nDbgStep = 3"}},
        {"null entry",
         "\"extra_elements\": [\"02\"], " + kPadding,
         {kCorrupt + "BadStreamFormatException : ", "null entry", "nDbgStep = 6"}},
        {"entry twice",
         "\"extra_elements\": [\"01 01000000\"], " + kPadding,
         {"entry 'a.txt' listed twice", "nDbgStep = 6"}},
        {"back-reference to nothing",
         "\"extra_elements\": [\"01 09000000\"], " + kPadding,
         {"[FatalErrorException : AlreadyLoaded failed at ", "nDbgStep = 3"}},
        {"count beyond the data", "\"count\": 1000", {"1000 entries announced", "nDbgStep = 3"}},
        {"count of 2^32 - 1", "\"count\": 4294967295", {"4294967295 entries announced", "nDbgStep = 3"}},
        {"offset past the end",
         "\"offsets\": {\"0\": 99999}",
         {"entry 'a.txt' (offset 99999, size 13) lies outside the file", "nDbgStep = 6"}},
        {"negative offset", "\"offsets\": {\"1\": -1}", {"entry 'B.bin' (offset -1, size 300) lies outside"}},
        {"negative size", "\"sizes\": {\"0\": -1}", {"entry 'a.txt' (offset 12, size -1) lies outside"}},
        {"size beyond any inflation", "\"sizes\": {\"1\": 2000000000}", {"size 2000000000) lies outside"}},
        {"index not zlib",
         "\"index_raw\": \"00 11 22 33 44 55\"",
         {kCorrupt + "BadStreamFormatException : ZStream::read : damaged data (incorrect header check) at ",
          "nDbgStep = 1 nIdxOff = %IDX%"}},
        {"index missing", "\"index_raw\": \"\"", {"index offset outside the file", "nDbgStep = 0"}},
        {"index cut short",
         "\"truncate\": -12",
         {kCorrupt + "BadStreamFormatException : ZStream::checkEnd : the data ends early", "nDbgStep = 1"}},
        // Some 16 KB that would inflate to more than the 16 MiB an index may take.
        {"index inflating past its bound",
         "\"index_zeros\": 16777216",
         {kCorrupt + "BadStreamFormatException : ResourceFile::readIndex : index larger than 16777216 bytes",
          "nDbgStep = 1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pLabel);
        // One file name serves all cases. The writer replaces the archive each time, and openError
        // has closed it again by then.
        std::string sPath = dir.file("damaged.dat");
        writeWithPython(dir, sPath, entries, c.sOptions);
        std::string sMessage = openError(sPath);
        ASSERT_NE(sMessage, "") << "opened";
        std::string sIdx = std::to_string(storedIndexOffset(readFileBytes(sPath)));
        // Taken by value, because the placeholder is replaced in the copy and the table stays as
        // it is.
        for (std::string sPart : c.expected) {
            size_t nAt = sPart.find("%IDX%");
            if (nAt != std::string::npos) {
                sPart.replace(nAt, 5, sIdx);
            }
            EXPECT_NE(sMessage.find(sPart), std::string::npos) << sMessage << "\nlacks: " << sPart;
        }
    }

    // An index just inside the bound opens.
    std::string sLarge = dir.file("large_index.dat");
    // The zeros follow the real index, which needs far less than the 1000 bytes left for it, so
    // the total stays within 16 MiB. Bytes after the list do not keep an archive from opening.
    writeWithPython(dir, sLarge, entries, "\"index_zeros\": " + std::to_string(16777216 - 1000));
    // This text is what thrownMessage gives when nothing was thrown.
    EXPECT_EQ(openError(sLarge), "(no exception)");

    // Files too short for the magic or the format tag.
    struct Raw {
        // The first two are too short for the three letters of the magic. The other two pass it,
        // but a missing or incomplete tag counts as zero. These checks come before the index is
        // looked at, so the messages lack the "index is corrupt" wrapping.
        std::string sBytes;
        const char* pMessage;
    } raws[] = {
        {"", "ResourceFile::ResourceFile : bad header"},
        {"OR", "ResourceFile::ResourceFile : bad header"},
        {"ORF", "ResourceFile::ResourceFile : bad stream format : 0046524F, got 00000000"},
        {"ORF\x05OR", "ResourceFile::ResourceFile : bad stream format : 0046524F, got 00000000"},
    };
    for (const Raw& r : raws) {
        std::string sPath = dir.file("raw.dat");
        ASSERT_TRUE(writeFileBytes(sPath, r.sBytes));
        EXPECT_EQ(openError(sPath), r.pMessage) << r.sBytes;
    }
    std::string sMissing = dir.file("missing.dat");
    // The file is opened before anything is parsed, so a missing one gives File's own exception
    // and not one about the format.
    EXPECT_EQ(thrownMessage<FileAccessException>([&] { ResourceFile archive(sMissing.c_str()); }),
              "File::File : '" + sMissing + "' does not exist");
}

// The message of loading the entry, with the name of the function that met the damage
// ("ZStream::read : " or "ZStream::checkEnd : ", as zlib's buffers fall) left out.
std::string loadError(ResourceFile& archive, const char* pName) {
    std::string s = thrownMessage<FatalErrorException>([&] { archive.load(pName); });
    // "x : ZStream::read : damaged data" becomes "x : damaged data": the text from "ZStream::"
    // through the next " : " is taken out, and the 3 is the length of that separator. Messages
    // without the name pass unchanged.
    size_t nAt = s.find("ZStream::");
    return nAt == std::string::npos ? s : s.substr(0, nAt) + s.substr(s.find(" : ", nAt) + 3);
}

TEST(ResourceFileTest, DamagedEntriesFailWhenLoaded) {
    TempDir dir("archive");
    const std::vector<Entry> entries = {{"a.txt", "hello archive"}, {"B.bin", randomData(300, 5)}};
    std::string sPath = dir.file("entries.dat");
    // The message names the entry as it was stored, although the test asks for "b.bin".
    const std::string kDamaged = "ResourceFile::load : 'B.bin' in " + sPath + " is damaged : ";
    // Each archive damages B.bin only; a.txt still loads.
    struct Case {
        const char* pLabel;
        std::string sOptions; // for the Python writer
        std::string sError;   // of loading B.bin
    } cases[] = {
        {"states 10 bytes more", "\"sizes\": {\"1\": 310}", kDamaged + "the data ends before its 310 bytes"},
        {"states 10 bytes fewer", "\"sizes\": {\"1\": 290}", kDamaged + "more data follows"},
        // Changed after its checksum was taken (the last case: Python's reader refuses it too).
        {"bytes changed under the old checksum",
         "\"changed\": {\"1\": [\"" + toHex(entries[1].sData.substr(100, 3)) + "\", \"000000\"]}",
         kDamaged + "damaged data (incorrect data check)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pLabel);
        writeWithPython(dir, sPath, entries, c.sOptions);
        ResourceFile archive(sPath.c_str());
        EXPECT_EQ(loadError(archive, "b.bin"), c.sError);
        // Entries are compressed separately, so damage to one does not reach its neighbour.
        EXPECT_EQ(bytesOf(*SmartPtr<Resource>(archive.load("a.txt"))), "hello archive");
    }
    // Reads the archive that the loop's last case left at sPath. A new case has to go before that
    // one, or this check would look at other damage.
    qoxtest::PythonResult python = qoxtest::runPython(
        "import sys, zlib\nsys.path.insert(0, sys.argv[1])\nimport resource_archive\n"
        "try:\n    resource_archive.read_archive(open(sys.argv[2], 'rb').read())\n    print('ok')\n"
        "except zlib.error as e:\n    print(e)\n",
        {std::string(QOX_SOURCE_DIR) + "/orv2/tests/support", sPath});
    EXPECT_NE(python.sOutput.find("incorrect data check"), std::string::npos) << python.sOutput;

    // The zlib header of a.txt overwritten: nothing of it inflates.
    writeWithPython(dir, sPath, entries);
    std::string sBytes = readFileBytes(sPath);
    // Entry data begins right after the 12-byte header, so bytes 12 and 13 are the zlib header of
    // a.txt. Two zeros pass zlib's test that the header is a multiple of 31 and fail on the method
    // instead, hence a different message from "incorrect header check".
    sBytes[12] = 0;
    sBytes[13] = 0;
    ASSERT_TRUE(writeFileBytes(sPath, sBytes));
    ResourceFile archive(sPath.c_str());
    EXPECT_EQ(loadError(archive, "A.TXT"), "ResourceFile::load : 'a.txt' in " + sPath +
                                               " is damaged : damaged data (unknown compression method)");
    EXPECT_EQ(bytesOf(*SmartPtr<Resource>(archive.load("b.bin"))), entries[1].sData);
    // load and getSize fail in the same way for an unknown name, and both report the lower-case
    // key.
    EXPECT_EQ(thrownMessage<FatalErrorException>([&] { archive.load("Missing.PNG"); }),
              "Hash key not found : \"missing.png\"");
    EXPECT_EQ(thrownMessage<FatalErrorException>([&] { archive.getSize("Missing.PNG"); }),
              "Hash key not found : \"missing.png\"");
}

// The index's bytes as a disk may leave them: a name changed after the index's checksum was
// taken (it would open as another name) and the checksum cut off. Python's zlib refuses both;
// so does the archive, at once.
TEST(ResourceFileTest, AnIndexThatFailsItsChecksumDoesNotOpen) {
    TempDir dir("archive");
    const std::vector<Entry> entries = {{"historieta_a.jpg", "strip a"}, {"historieta_b.jpg", "strip b"}};
    const std::string kCorrupt = "ResourceFile::ResourceFile : index is corrupt [BadStreamFormatException : ";
    // The new name is as long as the old one, so the index still parses and only the checksum can
    // tell. A zlib stream closes with a four-byte Adler-32, so losing three bytes leaves it
    // incomplete.
    struct Case {
        const char* pLabel;
        std::vector<std::string> damage; // the "damage" command's words after the files
        const char* pPython;             // Python's zlib on the index
        std::string sError;              // the start of ours
    } cases[] = {
        {"renamed",
         {"rename", toHex(".jpg"), toHex(".jpe")},
         "incorrect data check",
         kCorrupt + "ZStream::read : damaged data (incorrect data check) at "},
        {"checksum cut",
         {"cut", "3"},
         "incomplete or truncated stream",
         kCorrupt + "ZStream::checkEnd : the data ends early (its end or its checksum is missing) at "},
    };
    std::string sWhole = dir.file("whole.dat");
    writeWithPython(dir, sWhole, entries);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pLabel);
        std::string sPath = dir.file("damaged.dat");
        // The damage is done to a copy, so each case starts from the same whole archive.
        std::vector<std::string> args = {"damage", sWhole, sPath};
        args.insert(args.end(), c.damage.begin(), c.damage.end());
        runArchiveTool(args);
        std::string sBytes = readFileBytes(sPath);
        // Gives Python everything from the index offset to the end of the file. Its verdict shows
        // that the damage is real by zlib's own rules.
        qoxtest::PythonResult python = qoxtest::runPython(
            "import sys, zlib\n"
            "try:\n    zlib.decompress(open(sys.argv[1], 'rb').read()[int(sys.argv[2]):])\n    print('ok')\n"
            "except zlib.error as e:\n    print(e)\n",
            {sPath, std::to_string(storedIndexOffset(sBytes))});
        EXPECT_NE(python.sOutput.find(c.pPython), std::string::npos) << python.sOutput;
        std::string sMessage = openError(sPath);
        // rfind from position 0 is a test for how the message starts. The source position comes
        // after that, so the ending is looked for separately.
        EXPECT_EQ(sMessage.rfind(c.sError, 0), 0u) << sMessage;
        EXPECT_NE(sMessage.find("] nDbgStep = 1 nIdxOff = " + std::to_string(storedIndexOffset(sBytes))),
                  std::string::npos)
            << sMessage;
    }
}

TEST(ResourceFileCompilerTest, AStreamEndingEarlyDropsItsEntry) {
    TempDir dir("archive");
    std::string sPath = dir.file("short.dat");
    {
        SmartPtr<ResourceFileCompiler> pCompiler(
            new ResourceFileCompiler(SmartPtr<Stream>(new File(sPath.c_str(), 2))));
        pCompiler->writeHeader();
        MemStream cut("0123456789", 10);
        // The stream states 10 bytes in total but has only 5 left from here, which is how
        // addResource comes to meet an early end.
        cut.seek(5);
        EXPECT_EQ(thrownMessage<FatalErrorException>([&] { pCompiler->addResource(&cut, "short.bin"); }),
                  "ResourceFileCompiler::addResource : 'short.bin' ended after 5 of 10 bytes");
        MemStream whole("whole", 5);
        // The compiler stays usable after a failed entry. The finished index lists whole.txt
        // alone, and its offset must still be right although part of another entry had been read
        // before it.
        pCompiler->addResource(&whole, "whole.txt");
        // The compiler and its file are released at the end of this block, before the archive is
        // opened for reading.
        pCompiler->finish();
    }
    ResourceFile archive(sPath.c_str());
    EXPECT_EQ(sorted(archive.list()), std::vector<std::string>{"whole.txt"});
    EXPECT_EQ(bytesOf(*SmartPtr<Resource>(archive.load("whole.txt"))), "whole");

    // A compiler dropped before finish frees its entries (the leak checker watches).
    SmartPtr<ResourceFileCompiler> pAbandoned(
        new ResourceFileCompiler(SmartPtr<Stream>(new File(dir.file("abandoned.dat").c_str(), 2))));
    pAbandoned->writeHeader();
    MemStream data("abc", 3);
    pAbandoned->addResource(&data, "abc");
}

TEST(ResourceFileCompilerTest, AnOutputThatRefusesBytesIsReported) {
    // /dev/full accepts being opened but fails each write as if the disk were full. Systems
    // without it skip the test.
    struct stat st;
    if (stat("/dev/full", &st) != 0) {
        GTEST_SKIP() << "no /dev/full";
    }
    SmartPtr<ResourceFileCompiler> pCompiler(
        new ResourceFileCompiler(SmartPtr<Stream>(new File("/dev/full", 2))));
    pCompiler->writeHeader();
    // Noise does not shrink, so about 100000 bytes have to go out. That is too much to wait in a
    // small write buffer, and the failure appears within addResource.
    std::string sNoise = randomData(100000, 9);
    MemStream data(sNoise.data(), static_cast<int>(sNoise.size()));
    EXPECT_THROW(pCompiler->addResource(&data, "noise"), FatalErrorException);
}

} // namespace
