// Named, shared media objects: IResourceLoader<T>, the interface that makes an object of type T
// from a resource name, and ResCache<T>, the cache that loads each name once through such a
// loader and shares the object afterwards.
//
// The cache holds one reference per entry and a second one for every entry added with the
// keep flag (replacing an entry also lets go of that second reference); it never owns its
// loader. Names are taken exactly as passed (case-sensitive):
// owners that want case-insensitive lookups lower-case their keys first. An object leaves the
// cache only through a purge that finds nobody else holding it, or with the cache. Lookups are
// deliberately untraced: they run for every sprite and sound. Main thread only.
#pragma once

#include "orv2/error.h"
#include "orv2/hash_impl.h"
#include "orv2/list_impl.h"
#include "orv2/refcount.h"
#include "orv2/str.h"

// Makes objects of type T by name (images from the image factory, samples and music from the
// audio driver's loaders).
template <class T>
class IResourceLoader {
public:
    virtual ~IResourceLoader() {}
    // A new object (reference count 0: the caller takes it into a SmartPtr). Throws when the
    // name cannot be loaded; never returns null.
    virtual T* load(const ORV::String& sName) = 0;
    // Whether load would find something for the name.
    virtual bool exists(const ORV::String& sName) = 0;
};

template <class T>
class ResCache {
public:
    // Empty, 97 buckets, no loader, enabled.
    ResCache() : m_hEntries(97), m_hKeep(97), m_pLoader(nullptr), m_bEnabled(true) {}
    // Releases every entry and kept reference; the loader is not deleted.
    virtual ~ResCache() {
        m_hEntries.clear();
        m_hKeep.clear();
    }
    ResCache(const ResCache&) = delete;
    ResCache& operator=(const ResCache&) = delete;

    // The loader used on a miss; not owned. Must be set before the first miss.
    void setLoader(IResourceLoader<T>* pLoader) { m_pLoader = pLoader; }
    IResourceLoader<T>* getLoader() const { return m_pLoader; }

    // A disabled cache still answers from its entries, but objects it loads on a miss are
    // returned without being stored. Returns the previous setting.
    bool setEnabled(bool bEnabled) {
        bool bWas = m_bEnabled;
        m_bEnabled = bEnabled;
        return bWas;
    }
    bool isEnabled() const { return m_bEnabled; }

    // The cached object; on a miss the loader's new object, stored unless the cache is
    // disabled. A loader exception passes through and stores nothing. Without a loader a miss
    // fails the assertion "m_pLoader".
    ORV::SmartPtr<T> get(const ORV::String& sName) {
        if (m_hEntries.hasKey(sName)) {
            return m_hEntries.get(sName);
        }
        ORV_ASSERT(m_pLoader);
        ORV::SmartPtr<T> pObj(m_pLoader->load(sName));
        if (m_bEnabled) {
            add(sName, pObj, false);
        }
        return pObj;
    }

    // Whether an entry of that name exists; loads nothing.
    bool has(const ORV::String& sName) { return m_hEntries.hasKey(sName); }

    // Stores the object under the name, releasing an earlier entry of that name (and the keep
    // reference it had: an object no name reaches is not kept); with bKeep the object is also
    // held by the keep list, so no purge ever drops it.
    void add(const ORV::String& sName, ORV::SmartPtr<T> pObj, bool bKeep) {
        m_hEntries.set(sName, pObj);
        if (bKeep) {
            m_hKeep.set(sName, pObj);
        } else if (m_hKeep.hasKey(sName)) {
            m_hKeep.remove(sName);
        }
    }

    // Drops the entry when nobody outside the cache holds its object; true when dropped. A
    // missing name gives false.
    bool purge(const ORV::String& sName) {
        if (!m_hEntries.hasKey(sName)) {
            return false;
        }
        ORV::SmartPtr<T> pObj = m_hEntries.get(sName);
        int nRef = ORV::notNULL(pObj) ? pObj->getRefCount() : 0;
        ORV_ASSERT(nRef >= 2);
        if (nRef < 3) {
            m_hEntries.remove(sName);
            return true;
        }
        return false;
    }

    // purge for every name, over a list of the names taken first.
    void purgeAll() {
        ORV::List<ORV::String> lNames = getNames();
        for (int i = 0; i < lNames.getLength(); ++i) {
            purge(lNames[i]);
        }
    }

    // The entry names in the table's iteration order (last bucket first, each bucket in
    // insertion order).
    ORV::List<ORV::String> getNames() const { return m_hEntries.getKeys(); }

private:
    ORV::Hash<ORV::String, ORV::SmartPtr<T>> m_hEntries; // name -> cached object
    ORV::Hash<ORV::String, ORV::SmartPtr<T>> m_hKeep;    // name -> second holder of an object never purged
    IResourceLoader<T>* m_pLoader;                       // makes objects on a miss; not owned
    bool m_bEnabled;                                     // false: misses are not stored
};
