// Resource archives (".dat"): many named resources, each compressed on its own with zlib, and a
// compressed index of names.
//
// Layout (32-bit integers in the archive's byte order: little-endian as written here; the
// reader also takes the big-endian form):
//   0            "ORF"
//   3            object-stream header (0x05)
//   4            int32 format tag: 'O' 'R' 'F' in bits 0-23 (first letter lowest), version 1 above
//   8            int32 offset of the index
//   12 ...       the entries' data, one zlib stream per entry at its entry's offset
//   index offset one zlib stream up to the end of the file, holding an object stream: header
//                0x05, the by-value marker 0x00, then a List of ResourceFileEntry pointers
//                (0x14, var-int count, then per entry marker 0x00, int32 id and the record)
// Entry record: int32 tag ('R' 'I' 'E' in bits 0-23, version 1 above), the name as a tagged
// string (case kept), int32 offset, int32 size after decompression, a bool flag (written 1).
//
// ResourceFile serves an archive as a ResourceProvider; ResourceFileCompiler writes one.
#pragma once

#include "orv2/hash_impl.h"
#include "orv2/list_impl.h"
#include "orv2/refcount.h"
#include "orv2/resource.h"
#include "orv2/str.h"
#include "orv2/stream.h"

namespace ORV {

class File;

// One record of an archive's index: where an entry's compressed data starts and how many
// bytes it inflates to.
class ResourceFileEntry {
public:
    // Empty name, offset 0, size 0, flag false.
    ResourceFileEntry();
    ResourceFileEntry(const char* pName, int nOffset, int nSize, bool bFlag);
    virtual ~ResourceFileEntry() {}

    const String& getName() const { return m_sName; }
    int getOffset() const { return m_nOffset; }
    int getSize() const { return m_nSize; }
    bool getFlag() const { return m_bFlag; }

    void persistTo(ObjectStreamer& os);
    // Throws FatalErrorException "ResourceFileEntry::persistFrom : bad stream format : %08X,
    // got %08X" for a foreign record tag and "... : unknown format version %d" for a version
    // other than 1; a record cut short throws BadStreamFormatException.
    void persistFrom(ObjectStreamer& os);

    // The record tag's 24-bit letters and its version.
    static const int kRecordLetters = 0x454952;
    static const int kRecordVersion = 1;

private:
    String m_sName; // the resource name as it was added
    int m_nOffset;  // position of the compressed data in the archive
    int m_nSize;    // bytes after decompression
    bool m_bFlag;   // written as true; never consulted
};

// An open archive. Owns the archive's file (open, read only, for the archive's life), the
// index and its entries. Names are looked up lower-cased; otherwise byte for byte, separators
// included. Loads move the file's position, so one archive serves one thread.
class ResourceFile : public ResourceProvider {
public:
    // Opens the archive, checks its header and reads the whole index. Throws:
    //  FileAccessException from File for a missing file;
    //  FatalErrorException "ResourceFile::ResourceFile : bad header" (no magic),
    //  "ResourceFile::ResourceFile : bad stream format : %08X, got %08X" (a foreign format tag
    //  in both byte orders, or a header cut short, read as 0),
    //  "ResourceFile::ResourceFile : unknown format version %d",
    //  "ResourceFile::ResourceFile : index is corrupt [%s : %s at %s(%d)] nDbgStep = %d
    //  nIdxOff = %d" (class, message, file and line of the error met while reading the index,
    //  then the step reached and the index offset) for a damaged, truncated or inconsistent
    //  index: damaged or cut zlib data or a checksum that does not match, a bad list or record,
    //  a count larger than the data, a null or repeated entry, an entry whose data cannot lie
    //  inside the file.
    // Nothing of the archive survives a failure; its file is closed.
    explicit ResourceFile(const char* pPath);
    // Closes the file and deletes every entry.
    ~ResourceFile() override;
    ResourceFile(const ResourceFile&) = delete;
    ResourceFile& operator=(const ResourceFile&) = delete;

    bool exists(const char* pName) override;
    // The entry decompressed into a new Resource owning its bytes; each call inflates again.
    // Throws FatalErrorException "Hash key not found : " with the quoted lower-cased name for an
    // absent name, and "ResourceFile::load : '<name>' in <archive path> is damaged : <reason>"
    // when the entry's data is damaged, ends before its size was inflated, holds more than its
    // size or does not match its checksum.
    Resource* load(const char* pName) override;
    // The lower-cased names, in the index's order.
    List<String> list() override;
    // The name exactly as written.
    String getPath(const char* pName) override;

    // A new list (count 0, owned by the caller) of the entries in the index's order; the
    // entries stay the archive's.
    virtual List<ResourceFileEntry*>* getEntries();
    // The size after decompression of the named entry; an absent name throws as load does.
    virtual int getSize(const char* pName);

    // The format tag's 24-bit letters ("ORF", first letter lowest) and its version.
    static const int kFormatLetters = 0x46524F;
    static const int kFormatVersion = 1;

private:
    // The entry of the lower-cased name; throws "Hash key not found : ".
    ResourceFileEntry* getEntry(const char* pName);

    File* m_pFile;                              // the archive, open for reading
    Hash<String, ResourceFileEntry*>* m_pIndex; // lower-cased name -> entry (owned)
    int m_nBaseOffset;                          // added to every entry offset; 0
    String m_sPath;                             // the archive's path as given, for messages
};

// Writes an archive that ResourceFile reads. Calling order: construct, writeHeader, any number
// of addResource, finish. Holds the output; owns the entries until finish writes and deletes
// them.
class ResourceFileCompiler : public RefCountedObject {
public:
    // The output must be write-only, tell its position and seek back (a File in write mode 2
    // or a MemStream). The archive takes the output's byte order (little-endian by default).
    explicit ResourceFileCompiler(SmartPtr<Stream> pOutput);
    // Drops the entry list without deleting the entries (finish deleted them) and releases
    // the output.
    ~ResourceFileCompiler() override;
    ResourceFileCompiler(const ResourceFileCompiler&) = delete;
    ResourceFileCompiler& operator=(const ResourceFileCompiler&) = delete;

    // The zlib level of the entries added afterwards: -1 (the default, 9) or 0 to 9.
    void setCompressionLevel(int nLevel);
    // The magic, the object-stream header, the format tag and a placeholder index offset.
    void writeHeader();
    // Compresses the stream's bytes from its position on (size() of them) as a new entry at
    // the output's position; returns the compressed bytes written. Throws FatalErrorException
    // "ResourceFileCompiler::addResource : '%s' ended after %d of %d bytes" when the stream
    // delivers fewer bytes than its size (the entry is then dropped), and when the output
    // refuses bytes.
    int addResource(Stream* pData, const char* pName);
    // Writes the index, patches its offset into the header and deletes the entries. Throws
    // FatalErrorException when the output refuses bytes.
    void finish();

private:
    SmartPtr<Stream> m_pOutput;          // where the archive is written
    List<ResourceFileEntry*> m_lEntries; // entries in the order added; owned until finish
    int m_nHeaderPos;                    // output position just after the magic
    int m_nLevel;                        // zlib level of the entries
};

} // namespace ORV
