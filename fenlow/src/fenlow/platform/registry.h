// The per-user registry: a tree of keys, each holding named text values, kept in one file of
// the user's settings folder ("fenlow/registry" under $XDG_CONFIG_HOME, else ~/.config).
//
// Key paths separate their levels with "\" (leading, trailing and repeated separators give no
// empty levels); key and value names compare without regard to ASCII case and keep the case
// they were created with. The value name "" is the key's default value. Values are texts: a
// value read back comes with its terminating zero, so it is always terminated.
//
// Every change rewrites the whole file through a temporary file in the same folder and a
// rename, so a crash never leaves a half-written registry; the folder is created private to
// the user (0700) and the file readable by the user only (0600). The registry is for plain
// settings such as web addresses: nothing secret belongs in it. Every function reports failure
// by its result (false, null or 0) and never throws. Main thread only.
#pragma once

// A key of the registry: a root, or a key opened with openRegistryKey (which owns it until
// closeRegistryKey).
struct RegistryKey;
using HKEY = RegistryKey*;

// The current user's tree, the only root; never closed.
extern RegistryKey* const HKEY_CURRENT_USER;

// Creates the key subKey below root, with every missing level before it; true when the key
// exists afterwards (also when it existed before). A null or empty subKey names root itself.
bool createRegistryKey(HKEY root, const char* subKey);

// A new handle on the existing key subKey below root, allowed to set values when forWriting
// and to read them otherwise; null when root is null or the key does not exist. The caller
// closes it with closeRegistryKey.
HKEY openRegistryKey(HKEY root, const char* subKey, bool forWriting);

// Frees a handle from openRegistryKey; null and roots are ignored.
void closeRegistryKey(HKEY key);

// Sets the value valueName (null is the default value) of the existing key subKey to text;
// true when the value was stored. A missing key, a null text or a file that cannot be written
// give false.
bool writeRegistryString(HKEY root, const char* subKey, const char* valueName, const char* text);

// Copies the value valueName (null is the default value) of the key subKey into buffer with
// its terminating zero and returns the number of bytes stored (the text's length + 1). A
// missing key or value, or a buffer of fewer than that many bytes, gives 0 and leaves the
// buffer untouched.
int readRegistryValue(HKEY root, const char* subKey, const char* valueName, void* buffer, int bufferSize);
