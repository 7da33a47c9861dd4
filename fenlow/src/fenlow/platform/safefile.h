// Replacing a file's whole content so that a crash, a kill or a full disk at any moment
// leaves either the old content or the new one, never a mix or nothing.
#pragma once

#include "orv2/str.h"

// Writes nSize bytes of pData as the file pPath's new content. A regular file (also one
// reached through symbolic links, which stay) or a missing one is replaced through a temporary
// file in the same folder ("<name>.tmp", private to the user): written, flushed to the disk
// (fsync) and closed, each step checked, then renamed over the old file, and the folder is
// flushed. Anything else that exists (a device, a pipe) is written in place, checked the same
// way. False on any failure, with sError saying what failed ("<path> : <step> failed (<system
// message>)"); the old file is then untouched and the temporary file removed.
bool replaceFileContents(const char* pPath, const void* pData, int nSize, ORV::String& sError);
