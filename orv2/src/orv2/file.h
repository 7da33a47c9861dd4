// Files and folders: File, a Stream over a C run-time file handle with printf-style output and
// whole-file and line reading; static tests for and deletion of files; Directory, a cached
// listing of a folder's entries as DirEntry objects.
//
// Paths are byte strings handed to the C library unchanged, with "/" between folders. A path
// that names a folder, a pipe or a socket is not a file: File::exists is false for it and it
// never opens, and opening never waits (a pipe without its other end would block for ever).
// Text is read and written in binary mode (no line-end translation).
#pragma once

#include "orv2/list_impl.h"
#include "orv2/refcount.h"
#include "orv2/str.h"
#include "orv2/stream.h"

#include <cstdio>

namespace ORV {

// A file open from construction to destruction (or to close). Owns its handle.
class File : public Stream {
public:
    // Reading and writing (kModeRead | kModeWrite).
    static const int kModeReadWrite = 3;

    // Mode 1 reads an existing file ("rb"), mode 2 creates or truncates it ("wb"), mode 3 reads
    // and writes, creating the file empty when it is missing ("r+b"). Starts at position 0.
    // Throws FileAccessException "File::File : '%s' does not exist" (mode 1 on a missing
    // file), "File::File : unknown mode '%d'" and "File::File : can't open file %s (%s) [%d]"
    // (path, fopen mode, errno).
    File(const char* pPath, int nMode);
    // Closes the handle. A write failure that close() would have thrown is written to standard
    // error instead, since a destructor cannot throw: callers that must know call close().
    ~File() override;
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // Up to nCount bytes; the number read, 0 once closed or when the file is not readable.
    int read(int nCount, void* pBuffer) override;
    // The number of bytes the C library accepted (0 when the file is not writable); a short
    // count is remembered for close().
    int write(int nCount, const void* pBuffer) override;
    // -1 once closed.
    int tell() override;
    void seek(int nPosition) override;
    // The file's total length (the position is kept); 0 once closed.
    int size() override;
    // True when every bit of nMode is in the file's mode.
    bool hasMode(int nMode) override;

    // Formats like String::format (at most 4095 characters) and writes the text without
    // terminator; returns the number of bytes written.
    virtual int printf(const char* pFormat, ...) __attribute__((format(__printf__, 2, 3)));
    // The next line, at most 4095 bytes with its line feed when the line ends within them (a
    // longer line comes in pieces); "" at the end of the file.
    virtual String readLine();
    // out becomes the bytes from the current position to the end (cut at a NUL byte, as any
    // String is); returns the number of bytes read.
    virtual int readAllInto(String& sOut);
    // A new String filled by readAllInto.
    virtual String readAll();
    // True once a read has hit the end of the file (and once closed).
    virtual bool isEof();

    // Flushes and closes the file; nothing when already closed. Throws FileAccessException
    // "File::close : writing '%s' failed [%d]" (path, errno) when a write was short or the
    // buffered data could not be written out, so that lost data is never reported as saved.
    void close();
    bool isOpen() const { return m_pHandle != nullptr; }
    const String& getPath() const { return m_sPath; }

    // True when pPath can be opened for reading (openFile); false for null or "".
    static bool exists(const char* pPath);
    // Deletes the file when it exists; nothing otherwise.
    static void remove(const char* pPath);
    // fopen, except that it never waits and opens regular files and devices only: a folder
    // gives null with errno EISDIR, a pipe or a socket null with ENXIO.
    static FILE* openFile(const char* pPath, const char* pMode);

private:
    // Last direction of transfer, so that a mode-3 file repositions between reading and writing
    // as the C library requires.
    enum class Direction { kNone, kRead, kWrite };
    void turnTo(Direction direction);
    // Closes the handle when open; returns the errno of a lost write (-1 when the C library
    // gave none), 0 when every byte was written out.
    int closeHandle();

    FILE* m_pHandle;     // the open file; null once closed
    int m_nMode;         // 1 read, 2 write, 3 both: the hasMode bits
    String m_sPath;      // the path as given, for messages
    Direction m_lastDir; // direction of the last transfer
    int m_nWriteError;   // errno of the first short write, -1 when it set none, 0 when none
};

// One entry of a folder listing: its file name (without folder) and type.
class DirEntry : public RefCountedObject {
public:
    static const int kTypeFile = 1;
    static const int kTypeFolder = 2;

    DirEntry(const char* pName, int nType);

    const String& getName() const { return m_sName; }
    int getType() const { return m_nType; }
    bool isFolder() const { return m_nType == kTypeFolder; }

private:
    String m_sName; // the entry's file name
    int m_nType;    // kTypeFile or kTypeFolder
};

// A folder whose entries are listed once and cached. Owns the cached list.
class Directory : public RefCountedObject {
public:
    // Keeps pPath without trailing "/" (a path of slashes only keeps one: the root); lists
    // nothing yet.
    explicit Directory(const char* pPath);

    // Lists the folder when the cache is empty, "." and ".." included, in the order the system
    // returns them; a folder that cannot be read gives an empty list (and is tried again on the
    // next call). Returns a new list sharing the cached entries.
    List<SmartPtr<DirEntry>> getEntries();
    const String& getPath() const { return m_sPath; }

private:
    String m_sPath;                      // the folder, without trailing "/"
    List<SmartPtr<DirEntry>> m_lEntries; // the cached listing; empty until listed
};

} // namespace ORV
