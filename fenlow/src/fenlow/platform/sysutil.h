// System utilities of the platform layer: the per-user folder where the program writes its
// settings and log, folder probes and absolute paths, the user's name, and the byte encoding
// that carries crash reports inside a web address.
//
// Folders returned here end in "/" unless they are "". The per-user folders follow the XDG base
// directories: data under $XDG_DATA_HOME (else ~/.local/share), settings under $XDG_CONFIG_HOME
// (else ~/.config); a variable that is unset, empty or not an absolute path is ignored. Folders
// this code creates are private to the user (mode 0700). Every function reports failure by its
// result ("", false or an empty stream) and never throws.
#pragma once

#include "orv2/str.h"

namespace ORV {
class MemStream;
}

// The per-user data folder with subPath below it. subPath may separate its levels with "\" or
// "/" (leading, trailing and repeated separators give no empty levels); a null subPath gives the
// data folder itself. A folder that exists there is the answer as it is, writable or not (what
// it holds is the user's; whoever writes there finds out and says so). A missing one has every
// level created and must then take a probe file. When the data folder is unknown, or the folder
// cannot be created or written, the answer is the home folder (without subPath) when that is
// writable, else "".
ORV::String getAppDataFolder(const char* subPath);

// True when a new file can be made in folder (which ends in "/", or is "" for the working
// folder): a file of a fresh random name is created exclusively and deleted again. Existing
// files are never opened, overwritten or removed.
bool isFolderWritable(const char* folder);

// The working folder with a trailing "/"; "" when it cannot be read.
ORV::String getCurrentFolder();

// path made absolute against the working folder and cleaned without looking at the disk: "."
// levels and repeated "/" are dropped and ".." removes the level before it (never above the
// root). A trailing "/" stays. "" when the working folder is unknown or the result would be
// longer than the system's path limit; a null or empty path gives the working folder.
ORV::String getFullPath(const char* path);

// The name of the user the process runs as, from the password database; "" when unknown.
ORV::String getUserName();

// The running system as "<system> <release> [<machine>]" (from uname); "Unknown" when it
// cannot be read.
ORV::String getOSText();

// Total (total true) or free physical memory in MB (from sysinfo); 0 when it cannot be read.
int getPhysicalMemoryMB(bool total);

// Always "": the prefix stays for callers that build names from it.
ORV::String getFolderPrefix();

// The user's home folder ($HOME, else the password database's entry) with a trailing "/"; ""
// when unknown.
ORV::String getHomeFolder();

// The per-user data folder ($XDG_DATA_HOME or ~/.local/share) and the per-user settings
// folder ($XDG_CONFIG_HOME or ~/.config), with a trailing "/"; "" when unknown. Nothing is
// created.
ORV::String getUserDataFolder();
ORV::String getUserConfigFolder();

// Creates every missing folder of path (levels separated by "/") with mode 0700; folders that
// exist are left as they are. True when path is a folder afterwards.
bool createFolderPath(const char* path);

// True when path names a folder (links followed); false for a null or empty path.
bool folderExists(const char* path);

// The folder part of path, without a trailing "/": "." for a bare name, "/" for a name right
// below the root. Nothing is looked up on the disk.
ORV::String getParentFolder(const char* path);

// Four symbols for every three bytes (the missing bytes of a last short group count as zero;
// there is no padding symbol): 4 x ceil(length / 3) symbols from the alphabet
// "A-Z a-z 0-9 - _", all of them safe in a web address. A null data or a length below 1 gives "".
ORV::String encodeBytes(const unsigned char* data, int length);

// The reverse of encodeBytes: three bytes for every group of four symbols, so the bytes of an
// encoding come back followed by the zero bytes that filled its last group. A short last group
// counts its missing symbols as the first symbol, and a byte outside the alphabet counts as the
// first symbol too; nothing beyond the text is read. Returns a new write-mode stream (reference
// count 0, positioned at its end) that the caller owns; a null text gives an empty stream.
ORV::MemStream* decodeBytes(const char* text);
