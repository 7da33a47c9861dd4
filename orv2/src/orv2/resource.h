// Resources and the providers that hand them out by name.
//
// A Resource is a reference-counted block of bytes: the content of one image, sound, script or
// table, loaded whole into memory. It carries no name; names belong to the providers. A
// ResourceProvider answers for a set of names: a folder on disk (FilesystemResourceProvider),
// a table of blocks held in memory (MemoryResourceProvider) or a resource archive
// (ResourceFile, orv2/resourcefile.h). Whoever mounts a provider owns it and deletes it through
// its virtual destructor.
#pragma once

#include "orv2/hash_impl.h"
#include "orv2/list_impl.h"
#include "orv2/refcount.h"
#include "orv2/str.h"

namespace ORV {

class MemStream;
class Stream;

// A block of bytes, owned or borrowed. Owned bytes are allocated with new[] and freed with
// delete[] when the resource goes.
class Resource : public RefCountedObject {
public:
    // Keeps nSize (>= 0) and the owns flag. A null pData makes the resource allocate nSize
    // zeroed bytes of its own, which it frees only when bOwns is true (otherwise the caller
    // frees getData() with delete[]).
    Resource(int nSize, char* pData, bool bOwns);
    // Frees the bytes when owned.
    ~Resource() override;
    Resource(const Resource&) = delete;
    Resource& operator=(const Resource&) = delete;

    // The bytes: never null, getSize() of them, no terminator.
    char* getData() const { return m_pData; }
    int getSize() const { return m_nSize; }
    bool ownsData() const { return m_bOwns; }

    // The bytes as text: at most getSize() of them, cut at the first NUL byte.
    String toString() const;
    // A new read-only view over this resource's bytes (reference count 0, owned by the
    // caller). The view neither copies nor frees the bytes: the resource must outlive it.
    MemStream* openStream() const;

    // A new resource owning exactly nSize bytes read from the stream's position on; null when
    // the stream ends before nSize bytes arrived, so a short read never hands out bytes that
    // were not read.
    static Resource* readFrom(Stream* pStream, int nSize);

private:
    char* m_pData; // the content; never null
    int m_nSize;   // number of bytes
    bool m_bOwns;  // the destructor frees m_pData
};

// A source of resources by name. Names a provider gives through getPath are accepted by its
// own load, which is how the framework uses them.
class ResourceProvider {
public:
    virtual ~ResourceProvider() {}

    // Whether load(pName) would find something.
    virtual bool exists(const char* pName) = 0;
    // The named resource as a new Resource (count 0; the caller takes it into a SmartPtr).
    // Never null: a missing name throws (callers ask exists first).
    virtual Resource* load(const char* pName) = 0;
    // The names this provider can give (empty when it does not enumerate them).
    virtual List<String> list() = 0;
    // The provider's own path for the name, to be passed back to load.
    virtual String getPath(const char* pName) = 0;
};

// The files of one folder. Every name is reduced to its part after the last "/" or "\", so no
// name reaches outside the folder: images\x.png, sub/x.png and x.png all mean the file x.png in
// it. When no file has the exact name, a file whose name matches ignoring ASCII case is taken
// (the engine lower-cases names while the file system tells case apart); of several such
// files the first in byte order wins.
class FilesystemResourceProvider : public ResourceProvider {
public:
    // Keeps the folder with "\" turned into "/" and a "/" appended unless it ends in one. An
    // empty (or null) folder means the current folder, "./".
    explicit FilesystemResourceProvider(const char* pFolder);

    // A regular file of the folder answers to the name.
    bool exists(const char* pName) override;
    // The whole file. Throws FileAccessException when no file answers to the name (the File
    // message "File::File : '%s' does not exist") and when the file ends before its size was
    // read: "FilesystemResourceProvider::load : '%s' ended before its %d bytes were read".
    Resource* load(const char* pName) override;
    // Empty: a folder is not enumerated.
    List<String> list() override;
    // The folder followed by the file name: the file's own name when one answers to the name
    // ignoring case, else the name's file part as written.
    String getPath(const char* pName) override;

    // The part of the name after its last "/" or "\" (whichever comes later); the whole name
    // when it holds neither.
    static String getFileName(const char* pName);
    const String& getFolder() const { return m_sFolder; }

private:
    // The path of the file answering to the name (exact name first, then ignoring case); ""
    // when there is none.
    String findFile(const char* pName);

    String m_sFolder; // the folder, always ending in "/"
};

// Resources held in memory under lower-cased names (the built-in resources of the program).
class MemoryResourceProvider : public ResourceProvider {
public:
    // An empty table of 97 buckets.
    MemoryResourceProvider();
    // Releases every held resource.
    ~MemoryResourceProvider() override;

    // Holds the resource under the lower-cased name; an entry with the same key is replaced
    // (and released).
    virtual void add(const char* pName, SmartPtr<Resource> pResource);

    bool exists(const char* pName) override;
    // The stored resource itself, not a copy. An absent name throws FatalErrorException
    // "Hash key not found : " followed by the lower-cased name in double quotes.
    Resource* load(const char* pName) override;
    // The lower-cased names, in the table's order.
    List<String> list() override;
    // The name exactly as written.
    String getPath(const char* pName) override;

private:
    Hash<String, SmartPtr<Resource>> m_hResources; // lower-cased name -> held resource
};

} // namespace ORV
