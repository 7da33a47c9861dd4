// Replacing a file's whole content so that a crash, a kill or a full disk at any moment
// leaves either the old content or the new one, never a mix or nothing.
#pragma once

#include "orv2/str.h"

class DiskWriter;

// How a replacement ended.
enum class FileReplace {
    kDone,       // the file holds the new content
    kNotCreated, // the temporary file could not be made (a folder that is missing or cannot be
                 // written): nothing on the disk changed
    kNotWritten, // the disk refused the bytes (full, over quota, an I/O error) or the rename
                 // failed: the old file is untouched and the temporary file removed
    kNotRegular  // something other than a regular file (a folder, a pipe, a device) stands at
                 // the path, or anything but a regular file at the temporary name (a link
                 // too): it is left as it is and nothing is written
};

// Writes nSize bytes of pData as the file pPath's new content. A regular file (also one reached
// through symbolic links, which stay) or a missing one is replaced through a temporary file in
// the same folder ("<name>.tmp", private to the user): written, flushed to the disk (fsync) and
// closed, each step checked, then renamed over the old file, and the folder is flushed. Nothing
// opened here can block (a pipe is never opened). The bytes go through DiskWriter::current.
// Anything but kDone comes with sError saying what failed ("<path> : <step> failed (<system
// message>)", or "<path> : not a regular file"), and, when pRefusal is given, with *pRefusal
// saying it for a person: where and why, without the steps ("<folder> (<system message>)" with
// the file's folder, or "<path> (not a regular file)").
FileReplace replaceFileContents(const char* pPath, const void* pData, int nSize, ORV::String& sError,
                                ORV::String* pRefusal = nullptr);

// Opens pPath, the temporary file of a replacement, for writing through disk: made private to
// the user (0600) or emptied, never through a symbolic link and never waiting (a pipe is not
// opened). The descriptor, or -1 with errno: when anything but a regular file stands at the name
// (a pipe, a device, a folder, a link: left as it is), bNotRegular is set too. Async-signal-safe
// as long as disk's calls are (the system's are): it only opens, checks (fstat) and closes.
int openReplacementFile(DiskWriter& disk, const char* pPath, bool& bNotRegular);
