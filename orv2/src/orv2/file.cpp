/*
 * Wraps a C stdio stream so that a failed write is remembered until the file is closed, and lists
 * folders. The constructor, exists and remove all depend on openFile, which settles what counts as
 * a file. Transfers pass through turnTo, which shares m_lastDir with seek and size. Write keeps
 * its first failure in m_nWriteError, and closeHandle hands it out once: close throws it, the
 * destructor prints it.
 */
#include "orv2/file.h"

#include "orv2/error.h"

#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace ORV {

namespace {

// Bytes of one readLine piece, terminator included.
constexpr int kLineBufferSize = 4096;

} // namespace

// ---- File ----

File::File(const char* pPath, int nMode)
    : m_pHandle(nullptr), m_nMode(nMode), m_sPath(pPath), m_lastDir(Direction::kNone), m_nWriteError(0) {
    ORV_TRACE("File::File");
    const char* pText = m_sPath.c_str();
    const char* pOpenMode = nullptr;
    switch (nMode) {
    case kModeRead:
        // Tested before opening so that a missing file gets its own message. Since exists refuses
        // folders and pipes, those are reported as not existing too.
        if (!exists(pText)) {
            ORV_THROW(FileAccessException, String::format("File::File : '%s' does not exist", pText).c_str());
        }
        pOpenMode = "rb";
        break;
    case kModeWrite:
        pOpenMode = "wb";
        break;
    case kModeReadWrite:
        // "r+b" never creates a file, so an empty one is made first. If that fails, nothing is
        // reported here: the open below fails as well and throws with its errno.
        if (!exists(pText)) {
            FILE* pNew = openFile(pText, "wb");
            if (pNew != nullptr) {
                fclose(pNew);
            }
        }
        pOpenMode = "r+b";
        break;
    default:
        ORV_THROW(FileAccessException, String::format("File::File : unknown mode '%d'", nMode).c_str());
    }
    m_pHandle = openFile(pText, pOpenMode);
    if (m_pHandle == nullptr) {
        ORV_THROW(
            FileAccessException,
            String::format("File::File : can't open file %s (%s) [%d]", pText, pOpenMode, errno).c_str());
    }
    fseek(m_pHandle, 0, SEEK_SET);
}

File::~File() {
    int nError = closeHandle();
    if (nError != 0) {
        fprintf(stderr, "File::~File : writing '%s' failed [%d]\n", m_sPath.c_str(), nError);
    }
}

void File::close() {
    ORV_TRACE("File::close");
    // The handle is already gone when this throws, so the destructor that runs later finds nothing
    // to close and does not report the loss a second time.
    int nError = closeHandle();
    if (nError != 0) {
        ORV_THROW(FileAccessException,
                  String::format("File::close : writing '%s' failed [%d]", m_sPath.c_str(), nError).c_str());
    }
}

int File::closeHandle() {
    if (m_pHandle == nullptr) {
        return 0;
    }
    int nError = m_nWriteError;
    errno = 0;
    // fclose writes out the buffered bytes, so a full disk may show up only here. An error
    // remembered from an earlier write takes precedence over this one.
    if (fclose(m_pHandle) != 0 && nError == 0) {
        nError = errno != 0 ? errno : -1;
    }
    // Dropped even when fclose failed, because the stream may not be used again after either
    // outcome.
    m_pHandle = nullptr;
    m_nWriteError = 0;
    return nError;
}

void File::turnTo(Direction direction) {
    // The C library requires a positioning call between reading and writing the same stream.
    if (m_lastDir != direction && m_lastDir != Direction::kNone) {
        // Moving by 0 keeps the position, but it writes out pending output or discards what was
        // read ahead. After seek or size the direction is kNone and this call is skipped, as they
        // have just positioned the stream.
        fseek(m_pHandle, 0, SEEK_CUR);
    }
    m_lastDir = direction;
}

int File::read(int nCount, void* pBuffer) {
    ORV_TRACE("File::read");
    if (m_pHandle == nullptr || nCount <= 0 || (m_nMode & kModeRead) == 0) {
        return 0;
    }
    ORV_ASSERT(pBuffer != nullptr);
    turnTo(Direction::kRead);
    return static_cast<int>(fread(pBuffer, 1, static_cast<size_t>(nCount), m_pHandle));
}

int File::write(int nCount, const void* pBuffer) {
    ORV_TRACE("File::write");
    if (m_pHandle == nullptr || nCount <= 0 || (m_nMode & kModeWrite) == 0) {
        return 0;
    }
    ORV_ASSERT(pBuffer != nullptr);
    turnTo(Direction::kWrite);
    // Cleared so that a value left by an unrelated earlier call is not recorded as the cause of a
    // short write.
    errno = 0;
    size_t nWritten = fwrite(pBuffer, 1, static_cast<size_t>(nCount), m_pHandle);
    if (nWritten < static_cast<size_t>(nCount) && m_nWriteError == 0) {
        m_nWriteError = errno != 0 ? errno : -1;
    }
    return static_cast<int>(nWritten);
}

int File::tell() {
    ORV_TRACE("File::tell");
    if (m_pHandle == nullptr) {
        return -1;
    }
    return static_cast<int>(ftell(m_pHandle));
}

void File::seek(int nPosition) {
    ORV_TRACE("File::seek");
    if (m_pHandle == nullptr) {
        return;
    }
    fseek(m_pHandle, nPosition, SEEK_SET);
    m_lastDir = Direction::kNone;
}

int File::size() {
    ORV_TRACE("File::size");
    if (m_pHandle == nullptr) {
        return 0;
    }
    // Measured by going to the end and back. Both moves are positioning calls, so the direction is
    // reset; they also clear the end-of-file mark that isEof reads.
    long nPos = ftell(m_pHandle);
    fseek(m_pHandle, 0, SEEK_END);
    long nSize = ftell(m_pHandle);
    fseek(m_pHandle, nPos, SEEK_SET);
    m_lastDir = Direction::kNone;
    return nSize < 0 ? 0 : static_cast<int>(nSize);
}

bool File::hasMode(int nMode) {
    ORV_TRACE("File::hasMode");
    // A file in mode 3 has modes 1, 2 and 3; one in mode 1 lacks mode 3, since 3 & 1 gives 1.
    return (nMode & m_nMode) == nMode;
}

int File::printf(const char* pFormat, ...) {
    ORV_TRACE("File::printf");
    va_list args;
    va_start(args, pFormat);
    String sText = String::formatV(pFormat, args);
    va_end(args);
    // Going through write applies its mode check and records a short count for close.
    return write(sText.length(), sText.c_str());
}

String File::readLine() {
    ORV_TRACE("File::readLine");
    char aLine[kLineBufferSize];
    if (m_pHandle == nullptr) {
        return String();
    }
    turnTo(Direction::kRead);
    // A line of 5000 characters comes as 4095 bytes, then as 905 and the line feed. An empty line
    // gives "\n", which tells it apart from the end of the file.
    if (fgets(aLine, kLineBufferSize, m_pHandle) == nullptr) {
        return String();
    }
    return String(aLine);
}

int File::readAllInto(String& sOut) {
    ORV_TRACE("File::readAllInto");
    sOut = "";
    int nSize = size();
    if (nSize <= 0) {
        return 0;
    }
    // Only the bytes actually read become text: a short read never exposes the rest.
    std::unique_ptr<char[]> pBuffer(new char[static_cast<size_t>(nSize) + 1]);
    // The whole file's size is requested even from a later position: at 10 in a file of 100 bytes,
    // 100 are asked for and 90 arrive.
    int nRead = read(nSize, pBuffer.get());
    pBuffer[nRead] = '\0';
    sOut.assign(pBuffer.get(), nRead);
    return nRead;
}

String File::readAll() {
    ORV_TRACE("File::readAll");
    String sText;
    readAllInto(sText);
    return sText;
}

bool File::isEof() {
    ORV_TRACE("File::isEof");
    return m_pHandle == nullptr || feof(m_pHandle) != 0;
}

bool File::exists(const char* pPath) {
    ORV_TRACE("File::exists");
    if (pPath == nullptr || pPath[0] == '\0') {
        return false;
    }
    FILE* pFile = openFile(pPath, "rb");
    if (pFile == nullptr) {
        return false;
    }
    fclose(pFile);
    return true;
}

void File::remove(const char* pPath) {
    ORV_TRACE("File::remove");
    // Through exists, folders, pipes and sockets are left alone, as is a file that cannot be
    // opened for reading.
    if (exists(pPath)) {
        unlink(pPath);
    }
}

FILE* File::openFile(const char* pPath, const char* pMode) {
    ORV_TRACE("File::openFile");
    if (pPath == nullptr || pMode == nullptr) {
        // Set by hand because the constructor puts errno into its message, whatever made the open
        // fail.
        errno = ENOENT;
        return nullptr;
    }
    // fopen's modes as open flags ("b" changes nothing here).
    int nFlags = 0;
    // "r+b" becomes O_RDWR and "wb" becomes O_WRONLY with O_CREAT and O_TRUNC.
    bool bUpdate = std::strchr(pMode, '+') != nullptr;
    switch (pMode[0]) {
    case 'r':
        nFlags = bUpdate ? O_RDWR : O_RDONLY;
        break;
    case 'w':
        nFlags = (bUpdate ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC;
        break;
    case 'a':
        nFlags = (bUpdate ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND;
        break;
    default:
        errno = EINVAL;
        return nullptr;
    }
    // Opened without waiting (a pipe would wait for its other end), then checked.
    int fd = open(pPath, nFlags | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) {
        return nullptr;
    }
    struct stat st;
    int nRefused = 0;
    // Asks about the open descriptor rather than the path, so the answer holds for the very object
    // that was opened.
    if (fstat(fd, &st) != 0) {
        nRefused = errno;
    } else if (S_ISDIR(st.st_mode)) {
        nRefused = EISDIR;
    } else if (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode)) {
        nRefused = ENXIO;
    }
    // O_NONBLOCK served only the opening. It is taken off again so that later reads and writes
    // wait for their data as with a plain fopen.
    int nStatus = nRefused == 0 ? fcntl(fd, F_GETFL) : -1;
    if (nRefused == 0 && (nStatus < 0 || fcntl(fd, F_SETFL, nStatus & ~O_NONBLOCK) != 0)) {
        nRefused = errno;
    }
    FILE* pFile = nRefused == 0 ? fdopen(fd, pMode) : nullptr;
    if (pFile == nullptr) {
        // The descriptor still belongs to this function when no stream was made, so it is closed
        // here. The cause is saved first because closing may change errno.
        nRefused = nRefused != 0 ? nRefused : errno;
        ::close(fd);
        errno = nRefused;
    }
    return pFile;
}

// ---- DirEntry and Directory ----

DirEntry::DirEntry(const char* pName, int nType) : m_sName(pName), m_nType(nType) {
    ORV_TRACE("DirEntry::DirEntry");
}

Directory::Directory(const char* pPath) : m_sPath(pPath) {
    ORV_TRACE("Directory::Directory");
    int nLength = m_sPath.length();
    // "/a//" becomes "/a" and "///" becomes "/"; the bound of 1 keeps the root.
    while (nLength > 1 && m_sPath[nLength - 1] == '/') {
        --nLength;
    }
    m_sPath = m_sPath.left(nLength);
}

List<SmartPtr<DirEntry>> Directory::getEntries() {
    ORV_TRACE("Directory::getEntries");
    // Once filled, the cache is not refreshed, so later changes to the folder do not show in this
    // object.
    if (m_lEntries.isEmpty()) {
        setTraceArg(m_sPath.c_str());
        DIR* pDir = opendir(m_sPath.c_str());
        if (pDir != nullptr) {
            while (const struct dirent* pEntry = readdir(pDir)) {
                bool bFolder = pEntry->d_type == DT_DIR;
                if (pEntry->d_type == DT_UNKNOWN || pEntry->d_type == DT_LNK) {
                    // The entry's own type is not given (or it is a link): ask for its target's.
                    struct stat st;
                    // The flags value 0 follows links. A link without a target makes the call fail
                    // and is listed as a file.
                    bFolder = fstatat(dirfd(pDir), pEntry->d_name, &st, 0) == 0 && S_ISDIR(st.st_mode);
                }
                m_lEntries.append(SmartPtr<DirEntry>(
                    new DirEntry(pEntry->d_name, bFolder ? DirEntry::kTypeFolder : DirEntry::kTypeFile)));
            }
            closedir(pDir);
        }
    }
    return m_lEntries;
}

} // namespace ORV
