#include "orv2/resourcefile.h"

#include "orv2/error.h"
#include "orv2/file.h"
#include "orv2/memstream.h"
#include "orv2/zstream.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <set>
#include <vector>

namespace ORV {

namespace {

const char kMagic[3] = {'O', 'R', 'F'};
// Bytes of one chunk when copying data into or out of zlib.
const int kChunkSize = 65536;
// Deflate cannot inflate one byte to more than 1032 (a 258-byte match coded in 2 bits), so an
// entry claiming more than this many bytes per byte left in the file is corrupt.
const long long kMaxInflateRatio = 1032;
// The most bytes an index may inflate to. It holds only names, offsets and sizes: the game's
// largest is some 60 KB, and 16 MiB holds a quarter of a million entries with long names.
// Deflate alone would let a 1 MB file ask for a gigabyte.
const int kMaxIndexBytes = 16 << 20;
// The least bytes a fresh entry takes in the index: marker, id, record tag, an empty tagged
// name (tag and length), offset, size, flag.
const int kMinEntryBytes = 1 + 4 + 4 + 2 + 4 + 4 + 1;

// Object-stream list tags of the current form (type 4, version 1) and of the older form.
const unsigned char kListTag = 0x14;
const unsigned char kOldListTag = 0x01;

int tagLetters(int nTag) {
    return nTag & 0xFFFFFF;
}

// Tag shifted right with sign: a top byte of 0x80 or more gives a negative version.
int tagVersion(int nTag) {
    return nTag >> 24;
}

// Deletes the entries of a list read from an index, each once (a damaged list may name one
// entry twice), unless released.
class EntryListGuard {
public:
    explicit EntryListGuard(List<ResourceFileEntry*>& lEntries) : m_lEntries(lEntries), m_bArmed(true) {}
    ~EntryListGuard() {
        if (!m_bArmed) {
            return;
        }
        std::set<ResourceFileEntry*> distinct;
        for (ListNode<ResourceFileEntry*>* p = m_lEntries.getHeadNode(); p != nullptr; p = p->next) {
            distinct.insert(p->value);
        }
        for (ResourceFileEntry* pEntry : distinct) {
            delete pEntry;
        }
        m_lEntries.clear();
    }
    void release() { m_bArmed = false; }

private:
    List<ResourceFileEntry*>& m_lEntries; // the list whose entries are owned here
    bool m_bArmed;                        // still owns them
};

// The format tag after the magic, read through a new streamer over the file (which reads the
// object-stream header first); a header cut short reads as 0 and leaves no streamer.
int readFormatTag(File* pFile, std::unique_ptr<ObjectStreamer>& pStreamer) {
    pStreamer.reset();
    try {
        pStreamer.reset(new ObjectStreamer(pFile, false));
        int nTag = 0;
        pStreamer->readInt(nTag);
        return nTag;
    } catch (const BadStreamFormatException&) {
        pStreamer.reset();
        return 0;
    }
}

// The element count a list in the view announces, read without moving the view; -1 when it
// cannot be read (the list reader then reports what is wrong).
long long peekListCount(MemStream& view) {
    int nStart = view.tell();
    long long nCount = -1;
    try {
        unsigned char nTag = static_cast<unsigned char>(view.readByte());
        if (nTag == kListTag) {
            nCount = view.readVarUInt();
        } else if (nTag == kOldListTag) {
            char pCode[3];
            view.readFully(3, pCode);
            nCount = view.readInt32();
        }
    } catch (const BadStreamFormatException&) {
        nCount = -1;
    }
    view.seek(nStart);
    return nCount;
}

[[noreturn]] void throwCorruptIndex(const char* pFile, int nLine, const String& sMessage) {
    throw BadStreamFormatException(pFile, nLine, sMessage.c_str());
}

// Reads the index at nIdxOff into pIndex, counting the steps reached in nDbgStep. Throws the
// library's exceptions; on a throw pIndex holds nothing and every entry read is deleted.
void readIndex(File* pFile, Hash<String, ResourceFileEntry*>* pIndex, int nIdxOff, int nHeaderEnd,
               int& nDbgStep) {
    ORV_TRACE("ResourceFile::readIndex");
    nDbgStep = 0;
    int nFileSize = pFile->size();
    if (nIdxOff < nHeaderEnd || nIdxOff >= nFileSize) {
        throwCorruptIndex(
            __FILE__, __LINE__,
            String::format("ResourceFile::readIndex : index offset outside the file (%d bytes)", nFileSize));
    }
    pFile->seek(nIdxOff);

    // The index is inflated whole before it is parsed, so that counts can be checked against
    // the data that is really there.
    nDbgStep = 1;
    MemStream inflated;
    {
        ZStream zip(pFile, -1);
        std::vector<char> chunk(kChunkSize);
        for (;;) {
            int nGot = zip.read(kChunkSize, chunk.data());
            if (nGot <= 0) {
                break;
            }
            if (inflated.size() > kMaxIndexBytes - nGot) {
                throwCorruptIndex(
                    __FILE__, __LINE__,
                    String::format("ResourceFile::readIndex : index larger than %d bytes", kMaxIndexBytes));
            }
            inflated.write(nGot, chunk.data());
        }
        // A cut index, or one whose bytes no longer match their checksum, is refused here:
        // damaged names would otherwise open as other names.
        zip.checkEnd();
    }
    MemStream view(inflated.getData(), inflated.size());
    view.setLittleEndian(pFile->isLittleEndian());

    nDbgStep = 2;
    List<ResourceFileEntry*> lEntries;
    EntryListGuard guard(lEntries);
    {
        ObjectStreamer os(&view, false);
        nDbgStep = 3;
        char cMarker = 0;
        os.readChar(cMarker);
        long long nCount = peekListCount(view);
        long long nRoom = (view.size() - view.tell()) / kMinEntryBytes;
        if (nCount > nRoom) {
            throwCorruptIndex(
                __FILE__, __LINE__,
                String::format("ResourceFile::readIndex : %lld entries announced, room for %lld", nCount,
                               nRoom));
        }
        lEntries.persistFrom(os);
        nDbgStep = 4;
    }
    nDbgStep = 5;

    // Every element must be a distinct entry whose data can lie inside the file.
    nDbgStep = 6;
    std::set<ResourceFileEntry*> seen;
    for (ListNode<ResourceFileEntry*>* p = lEntries.getHeadNode(); p != nullptr; p = p->next) {
        ResourceFileEntry* pEntry = p->value;
        if (pEntry == nullptr) {
            throwCorruptIndex(__FILE__, __LINE__, "ResourceFile::readIndex : null entry");
        }
        if (!seen.insert(pEntry).second) {
            throwCorruptIndex(__FILE__, __LINE__,
                              String::format("ResourceFile::readIndex : entry '%s' listed twice",
                                             pEntry->getName().c_str()));
        }
        int nOffset = pEntry->getOffset();
        int nSize = pEntry->getSize();
        if (nOffset < 0 || nOffset >= nFileSize || nSize < 0 ||
            nSize > (static_cast<long long>(nFileSize) - nOffset) * kMaxInflateRatio) {
            throwCorruptIndex(__FILE__, __LINE__,
                              String::format("ResourceFile::readIndex : entry '%s' (offset %d, size %d) lies "
                                             "outside the file (%d bytes)",
                                             pEntry->getName().c_str(), nOffset, nSize, nFileSize));
        }
    }

    // Names that differ only in case share a key: the later entry is kept.
    for (ListNode<ResourceFileEntry*>* p = lEntries.getHeadNode(); p != nullptr; p = p->next) {
        String sKey = p->value->getName().toLower();
        if (pIndex->hasKey(sKey)) {
            delete pIndex->get(sKey);
        }
        pIndex->set(sKey, p->value);
    }
    guard.release();
    pIndex->rehash();
}

} // namespace

// ---- ResourceFileEntry ----

ResourceFileEntry::ResourceFileEntry() : m_nOffset(0), m_nSize(0), m_bFlag(false) {
    ORV_TRACE("ResourceFileEntry::ResourceFileEntry");
}

ResourceFileEntry::ResourceFileEntry(const char* pName, int nOffset, int nSize, bool bFlag)
    : m_sName(pName), m_nOffset(nOffset), m_nSize(nSize), m_bFlag(bFlag) {
    ORV_TRACE("ResourceFileEntry::ResourceFileEntry");
}

void ResourceFileEntry::persistTo(ObjectStreamer& os) {
    ORV_TRACE("ResourceFileEntry::persistTo");
    os.writeInt((kRecordVersion << 24) | kRecordLetters);
    os.writeString(m_sName);
    os.writeInt(m_nOffset);
    os.writeInt(m_nSize);
    os.writeBool(m_bFlag);
}

void ResourceFileEntry::persistFrom(ObjectStreamer& os) {
    ORV_TRACE("ResourceFileEntry::persistFrom");
    int nTag = 0;
    os.readInt(nTag);
    if (tagLetters(nTag) != kRecordLetters) {
        ORV_THROW(FatalErrorException,
                  String::format("ResourceFileEntry::persistFrom : bad stream format : %08X, got %08X",
                                 kRecordLetters, tagLetters(nTag))
                      .c_str());
    }
    if (tagVersion(nTag) != kRecordVersion) {
        ORV_THROW(
            FatalErrorException,
            String::format("ResourceFileEntry::persistFrom : unknown format version %d", tagVersion(nTag))
                .c_str());
    }
    os.readString(m_sName);
    os.readInt(m_nOffset);
    os.readInt(m_nSize);
    os.readBool(m_bFlag);
}

// ---- ResourceFile ----

ResourceFile::ResourceFile(const char* pPath)
    : m_pFile(nullptr), m_pIndex(nullptr), m_nBaseOffset(0), m_sPath(pPath) {
    ORV_TRACE("ResourceFile::ResourceFile");
    setTraceArg(pPath);
    std::unique_ptr<Hash<String, ResourceFileEntry*>> pIndex(new Hash<String, ResourceFileEntry*>(97));
    std::unique_ptr<File> pFile(new File(pPath, File::kModeRead));

    char pMagic[3] = {0, 0, 0};
    if (pFile->read(3, pMagic) != 3 || std::memcmp(pMagic, kMagic, 3) != 0) {
        ORV_THROW(FatalErrorException, "ResourceFile::ResourceFile : bad header");
    }

    // The tag tells the byte order: its letters read right only in the archive's own order.
    std::unique_ptr<ObjectStreamer> pStreamer;
    int nTag = readFormatTag(pFile.get(), pStreamer);
    if (tagLetters(nTag) != kFormatLetters) {
        pFile->setLittleEndian(false);
        pFile->seek(3);
        nTag = readFormatTag(pFile.get(), pStreamer);
        if (tagLetters(nTag) != kFormatLetters) {
            ORV_THROW(FatalErrorException,
                      String::format("ResourceFile::ResourceFile : bad stream format : %08X, got %08X",
                                     kFormatLetters, tagLetters(nTag))
                          .c_str());
        }
    }
    if (tagVersion(nTag) != kFormatVersion) {
        ORV_THROW(FatalErrorException,
                  String::format("ResourceFile::ResourceFile : unknown format version %d", tagVersion(nTag))
                      .c_str());
    }

    int nIdxOff = 0;
    int nDbgStep = 0;
    try {
        pStreamer->readInt(nIdxOff);
        int nHeaderEnd = pFile->tell();
        pStreamer.reset();
        readIndex(pFile.get(), pIndex.get(), nIdxOff, nHeaderEnd, nDbgStep);
    } catch (const Exception& e) {
        ORV_THROW(
            FatalErrorException,
            String::format("ResourceFile::ResourceFile : index is corrupt [%s : %s at %s(%d)] nDbgStep = %d "
                           "nIdxOff = %d",
                           e.getClassName(), e.getMessage(), e.getFile(), e.getLine(), nDbgStep, nIdxOff)
                .c_str());
    }
    m_pFile = pFile.release();
    m_pIndex = pIndex.release();
}

ResourceFile::~ResourceFile() {
    delete m_pFile;
    m_pFile = nullptr;
    if (m_pIndex != nullptr) {
        m_pIndex->clearAndDelete();
        delete m_pIndex;
        m_pIndex = nullptr;
    }
}

ResourceFileEntry* ResourceFile::getEntry(const char* pName) {
    ORV_TRACE("ResourceFile::getEntry");
    return m_pIndex->get(String(pName).toLower());
}

bool ResourceFile::exists(const char* pName) {
    ORV_TRACE("ResourceFile::exists");
    return m_pIndex->hasKey(String(pName).toLower());
}

Resource* ResourceFile::load(const char* pName) {
    ORV_TRACE("ResourceFile::load");
    setTraceArg(pName);
    ResourceFileEntry* pEntry = getEntry(pName);
    ORV_ASSERT(pEntry);
    int nSize = pEntry->getSize();
    ORV_ASSERT(nSize >= 0);
    std::unique_ptr<Resource> pResource;
    try {
        m_pFile->seek(pEntry->getOffset() + m_nBaseOffset);
        ZStream zip(m_pFile, -1);
        pResource.reset(Resource::readFrom(&zip, nSize));
        if (!pResource) {
            ORV_THROW(BadStreamFormatException,
                      String::format("the data ends before its %d bytes", nSize).c_str());
        }
        // The entry's bytes count only with the checksum after them.
        zip.checkEnd();
    } catch (const Exception& e) {
        ORV_THROW(FatalErrorException,
                  String::format("ResourceFile::load : '%s' in %s is damaged : %s", pEntry->getName().c_str(),
                                 m_sPath.c_str(), e.getMessage())
                      .c_str());
    }
    return pResource.release();
}

List<String> ResourceFile::list() {
    ORV_TRACE("ResourceFile::list");
    return m_pIndex->getKeys();
}

String ResourceFile::getPath(const char* pName) {
    ORV_TRACE("ResourceFile::getPath");
    return String(pName);
}

List<ResourceFileEntry*>* ResourceFile::getEntries() {
    ORV_TRACE("ResourceFile::getEntries");
    return new List<ResourceFileEntry*>(m_pIndex->getValues());
}

int ResourceFile::getSize(const char* pName) {
    ORV_TRACE("ResourceFile::getSize");
    return getEntry(pName)->getSize();
}

// ---- ResourceFileCompiler ----

namespace {

// Writes the object-stream header, the format tag and the index offset at the output's
// position; throws when the output does not take all of them.
void writeHeaderFields(Stream* pOutput, int nIdxOff, const char* pWho) {
    int nStart = pOutput->tell();
    {
        ObjectStreamer os(pOutput, false);
        os.writeInt((ResourceFile::kFormatVersion << 24) | ResourceFile::kFormatLetters);
        os.writeInt(nIdxOff);
    }
    if (pOutput->tell() != nStart + 9) {
        ORV_THROW(FatalErrorException, String::format("%s : the output refused the header", pWho).c_str());
    }
}

} // namespace

ResourceFileCompiler::ResourceFileCompiler(SmartPtr<Stream> pOutput)
    : m_pOutput(pOutput), m_nHeaderPos(0), m_nLevel(ZStream::getDefaultLevel()) {
    ORV_TRACE("ResourceFileCompiler::ResourceFileCompiler");
    ORV_ASSERT(notNULL(m_pOutput));
}

ResourceFileCompiler::~ResourceFileCompiler() {
    // Entries left by a compiler that never finished are deleted here; finish empties the list.
    m_lEntries.clearAndDelete();
}

void ResourceFileCompiler::setCompressionLevel(int nLevel) {
    ORV_TRACE("ResourceFileCompiler::setCompressionLevel");
    m_nLevel = nLevel;
}

void ResourceFileCompiler::writeHeader() {
    ORV_TRACE("ResourceFileCompiler::writeHeader");
    if (m_pOutput->write(3, kMagic) != 3) {
        ORV_THROW(FatalErrorException, "ResourceFileCompiler::writeHeader : the output refused the header");
    }
    m_nHeaderPos = m_pOutput->tell();
    writeHeaderFields(m_pOutput.get(), 0, "ResourceFileCompiler::writeHeader");
}

int ResourceFileCompiler::addResource(Stream* pData, const char* pName) {
    ORV_TRACE("ResourceFileCompiler::addResource");
    setTraceArg(pName);
    ORV_ASSERT(pData);
    int nSize = pData->size();
    int nStart = m_pOutput->tell();
    {
        ZStream zip(m_pOutput.get(), m_nLevel);
        std::vector<char> chunk(kChunkSize);
        int nDone = 0;
        while (nDone < nSize) {
            int nGot = pData->read(std::min(kChunkSize, nSize - nDone), chunk.data());
            if (nGot <= 0) {
                ORV_THROW(
                    FatalErrorException,
                    String::format("ResourceFileCompiler::addResource : '%s' ended after %d of %d bytes",
                                   pName, nDone, nSize)
                        .c_str());
            }
            zip.write(nGot, chunk.data());
            nDone += nGot;
        }
        zip.finish();
    }
    m_lEntries.append(new ResourceFileEntry(pName, nStart, nSize, true));
    return m_pOutput->tell() - nStart;
}

void ResourceFileCompiler::finish() {
    ORV_TRACE("ResourceFileCompiler::finish");
    int nIdxOff = m_pOutput->tell();
    {
        ZStream zip(m_pOutput.get(), -1);
        zip.setLittleEndian(m_pOutput->isLittleEndian());
        {
            ObjectStreamer os(&zip, false);
            os.writeChar(0);
            m_lEntries.persistTo(os);
        }
        zip.finish();
    }
    m_pOutput->seek(m_nHeaderPos);
    writeHeaderFields(m_pOutput.get(), nIdxOff, "ResourceFileCompiler::finish");
    m_lEntries.clearAndDelete();
}

} // namespace ORV
