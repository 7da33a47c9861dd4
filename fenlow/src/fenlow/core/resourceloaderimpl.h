// ResourceLoaderImpl<I, T>: the loader that the audio drivers hand to the application's sample
// and music caches. It makes a new T from a resource name (T's constructor does the loading and
// throws when it cannot) and answers whether a name can be found through the application's
// resource road with the loader's list of file suffixes. The road is reached through
// findResourcePath, declared here and defined with the application, so the audio drivers that
// make these loaders do not depend on the application's header.
//
// The suffix list is borrowed: a null-terminated array with static storage, or null for "the
// name exactly as passed". Main thread only.
#pragma once

#include "fenlow/core/rescache.h"
#include "orv2/error.h"
#include "orv2/str.h"

// The path under which the running application finds the name with one of the suffixes (null:
// the name exactly as passed); "" when it finds nothing or no application runs. Defined in
// fenlow/app/gameapp_resources.cpp.
ORV::String findResourcePath(const char* pName, const char** pSuffixes);

// I is the interface type the cache holds (Sample, Music); T the class created, which derives
// from I and is constructible from a const char* name.
template <class I, class T>
class ResourceLoaderImpl : public IResourceLoader<I> {
public:
    // pSuffixes: tried in order by exists; null means no suffix is added.
    explicit ResourceLoaderImpl(const char** pSuffixes) : m_pSuffixes(pSuffixes) {}

    // A new T made from the name (reference count 0); T's exceptions pass through.
    I* load(const ORV::String& sName) override {
        ORV_TRACE("ResourceLoaderImpl::load");
        return new T(sName.c_str());
    }

    // Whether the application finds the name with one of the suffixes (or, without a suffix
    // list, exactly as passed).
    bool exists(const ORV::String& sName) override {
        ORV_TRACE("ResourceLoaderImpl::exists");
        return findResourcePath(sName.c_str(), m_pSuffixes) != "";
    }

private:
    const char** m_pSuffixes; // null-terminated suffixes to try in order; null: the bare name
};
