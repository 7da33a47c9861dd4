/*
 * Turns names into blocks of bytes, either by reading a file from one folder or by looking up a
 * block already held in memory. On the folder side exists, load and getPath share one lookup,
 * findFile, so they choose a file by the same rules; load then reads that file through
 * Resource::readFrom. On the memory side add, exists and load lower-case the name first, so they
 * meet on the same key. A folder load makes a new block each time, while a memory load returns the
 * block the table still holds.
 */
#include "orv2/resource.h"

#include "orv2/error.h"
#include "orv2/file.h"
#include "orv2/memstream.h"

#include <cstring>
#include <memory>

namespace ORV {

namespace {

// ASCII-only case folding, independent of the C library's locale.
char asciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equalsIgnoringAsciiCase(const char* a, const char* b) {
    for (; *a != '\0' && *b != '\0'; ++a, ++b) {
        if (asciiLower(*a) != asciiLower(*b)) {
            return false;
        }
    }
    // At least one string has ended here, so this is true only when both have: "ab" against "abc"
    // compares the terminator with 'c'.
    return *a == *b;
}

// Names that would make a path of the folder itself or of its parent.
bool isFolderName(const String& sFile) {
    // The empty name comes from a path ending in a separator, such as "images/".
    return sFile == "" || sFile == "." || sFile == "..";
}

} // namespace

// ---- Resource ----

Resource::Resource(int nSize, char* pData, bool bOwns) : m_pData(pData), m_nSize(nSize), m_bOwns(bOwns) {
    ORV_TRACE("Resource::Resource");
    ORV_ASSERT(nSize >= 0);
    if (m_pData == nullptr) {
        // One byte at least, so that the data pointer is never null.
        m_pData = new char[nSize > 0 ? nSize : 1]();
    }
}

Resource::~Resource() {
    if (m_bOwns) {
        delete[] m_pData;
    }
    m_pData = nullptr;
}

String Resource::toString() const {
    ORV_TRACE("Resource::toString");
    return String(m_pData, m_nSize);
}

MemStream* Resource::openStream() const {
    ORV_TRACE("Resource::openStream");
    return new MemStream(m_pData, m_nSize);
}

Resource* Resource::readFrom(Stream* pStream, int nSize) {
    ORV_TRACE("Resource::readFrom");
    ORV_ASSERT(pStream);
    ORV_ASSERT(nSize >= 0);
    // Holds the buffer until a Resource takes it, so a read that throws or the early return below
    // frees it. A size of 0 skips the loop and gives an empty resource with a non-null pointer.
    std::unique_ptr<char[]> pData(new char[nSize > 0 ? nSize : 1]);
    int nRead = 0;
    // A stream may deliver fewer bytes than asked for, so reading goes on behind what has arrived
    // until the block is full.
    while (nRead < nSize) {
        int nGot = pStream->read(nSize - nRead, pData.get() + nRead);
        if (nGot <= 0) {
            return nullptr;
        }
        nRead += nGot;
    }
    Resource* pResource = new Resource(nSize, pData.get(), true);
    // Let go only after the constructor has succeeded: had the allocation of the Resource thrown,
    // pData would still free the bytes. From here the Resource alone owns them.
    pData.release();
    return pResource;
}

// ---- FilesystemResourceProvider ----

FilesystemResourceProvider::FilesystemResourceProvider(const char* pFolder) : m_sFolder(pFolder) {
    ORV_TRACE("FilesystemResourceProvider::FilesystemResourceProvider");
    // Done before the last character is checked, so that "data\" becomes "data/" and gets no
    // second slash.
    m_sFolder = m_sFolder.replaceAll("\\", "/");
    int nLength = m_sFolder.length();
    if (nLength == 0) {
        m_sFolder = "./";
    } else if (m_sFolder[nLength - 1] != '/') {
        m_sFolder += "/";
    }
}

String FilesystemResourceProvider::getFileName(const char* pName) {
    ORV_TRACE("FilesystemResourceProvider::getFileName");
    String sName(pName);
    int nSlash = sName.findLastChar('/');
    int nBackslash = sName.findLastChar('\\');
    // The later separator wins when both kinds occur: in "a/b\c.png" they stand at 1 and 3, which
    // leaves "c.png".
    int nCut = nSlash > nBackslash ? nSlash : nBackslash;
    return nCut < 0 ? sName : sName.startingAt(nCut + 1);
}

String FilesystemResourceProvider::findFile(const char* pName) {
    ORV_TRACE("FilesystemResourceProvider::findFile");
    String sFile = getFileName(pName);
    if (isFolderName(sFile)) {
        return String();
    }
    String sPath = m_sFolder + sFile;
    // The exact name is tried first, so the folder is listed only when that fails, and an exact
    // match beats a differently cased neighbour.
    if (File::exists(sPath.c_str())) {
        return sPath;
    }
    // Of the entries whose names match ignoring case, the first in byte order that is a file.
    String sBest;
    Directory dir(m_sFolder.c_str());
    List<SmartPtr<DirEntry>> lEntries = dir.getEntries();
    for (int i = 0; i < lEntries.getLength(); ++i) {
        const String& sEntry = lEntries[i]->getName();
        if (lEntries[i]->isFolder() || !equalsIgnoringAsciiCase(sEntry.c_str(), sFile.c_str())) {
            continue;
        }
        // The order of the listing does not matter, since a smaller name replaces the best so far:
        // asked for "a.png" with "a.PNG" and "A.png" present, "A.png" is kept.
        if ((sBest == "" || sEntry < sBest) && File::exists((m_sFolder + sEntry).c_str())) {
            sBest = sEntry;
        }
    }
    return sBest == "" ? String() : m_sFolder + sBest;
}

bool FilesystemResourceProvider::exists(const char* pName) {
    ORV_TRACE("FilesystemResourceProvider::exists");
    // Nothing is remembered from the lookup; a later load searches the folder again.
    return findFile(pName) != "";
}

Resource* FilesystemResourceProvider::load(const char* pName) {
    ORV_TRACE("FilesystemResourceProvider::load");
    setTraceArg(pName);
    String sPath = findFile(pName);
    if (sPath == "") {
        // The path as written, so that the message names what was asked for.
        sPath = m_sFolder + getFileName(pName);
    }
    // With no match, opening this path is what raises the error for a missing file.
    File file(sPath.c_str(), File::kModeRead);
    int nSize = file.size();
    Resource* pResource = Resource::readFrom(&file, nSize);
    // Null means the file gave fewer bytes than the size taken just before, for instance because
    // it was shortened in between.
    if (pResource == nullptr) {
        ORV_THROW(
            FileAccessException,
            String::format("FilesystemResourceProvider::load : '%s' ended before its %d bytes were read",
                           sPath.c_str(), nSize)
                .c_str());
    }
    return pResource;
}

List<String> FilesystemResourceProvider::list() {
    ORV_TRACE("FilesystemResourceProvider::list");
    return List<String>();
}

String FilesystemResourceProvider::getPath(const char* pName) {
    ORV_TRACE("FilesystemResourceProvider::getPath");
    String sPath = findFile(pName);
    // Passing this path back to load works because getFileName strips the folder again before the
    // lookup.
    return sPath != "" ? sPath : m_sFolder + getFileName(pName);
}

// ---- MemoryResourceProvider ----

MemoryResourceProvider::MemoryResourceProvider() : m_hResources(97) {
    ORV_TRACE("MemoryResourceProvider::MemoryResourceProvider");
}

MemoryResourceProvider::~MemoryResourceProvider() {}

void MemoryResourceProvider::add(const char* pName, SmartPtr<Resource> pResource) {
    ORV_TRACE("MemoryResourceProvider::add");
    m_hResources.set(String(pName).toLower(), pResource);
}

bool MemoryResourceProvider::exists(const char* pName) {
    ORV_TRACE("MemoryResourceProvider::exists");
    return m_hResources.hasKey(String(pName).toLower());
}

Resource* MemoryResourceProvider::load(const char* pName) {
    ORV_TRACE("MemoryResourceProvider::load");
    // The table keeps its own reference, so the pointer stays valid while the entry does. A caller
    // must not delete it directly; taking it into a SmartPtr adds a holder.
    return m_hResources.get(String(pName).toLower()).get();
}

List<String> MemoryResourceProvider::list() {
    ORV_TRACE("MemoryResourceProvider::list");
    return m_hResources.getKeys();
}

String MemoryResourceProvider::getPath(const char* pName) {
    ORV_TRACE("MemoryResourceProvider::getPath");
    return String(pName);
}

} // namespace ORV
