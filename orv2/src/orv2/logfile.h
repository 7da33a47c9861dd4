// LogFile: an append-only Stream on a path that opens, appends to and closes its file on every
// write, so that each message reaches the disk at once and survives a crash. It holds no open
// handle between writes; any number of LogFiles may append to one path.
#pragma once

#include "orv2/str.h"
#include "orv2/stream.h"

namespace ORV {

class LogFile : public Stream {
public:
    // Keeps the path; opens nothing (the file is created by the first write).
    explicit LogFile(const char* pPath);

    // Throws BadStateException "ORV::LogFile::read : LogFiles can't be read".
    int read(int nCount, void* pBuffer) override;
    // Appends the bytes ("ab") and closes the file again. Returns the number written; 0 when
    // the file cannot be opened or closing it fails (the bytes may not have reached the disk).
    int write(int nCount, const void* pBuffer) override;
    // Both throw BadStateException "ORV::LogFile::read : LogFiles can't be seeked".
    int tell() override;
    void seek(int nPosition) override;
    // The file's current length; 0 when it cannot be opened.
    int size() override;
    // True only for writing (2).
    bool hasMode(int nMode) override;

    String getPath() const { return m_sPath; }

private:
    String m_sPath; // the file appended to
};

} // namespace ORV
