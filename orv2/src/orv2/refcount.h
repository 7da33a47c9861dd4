// Intrusive reference counting: the base of every shared object and the one-word pointer
// that keeps such an object alive. Not thread-safe; shared objects live on the main thread.
#pragma once

#include <cstddef>

namespace ORV {

// Base of shared objects. The count is that of the SmartPtrs holding the object; it starts at
// 0, is never copied or assigned, and the last SmartPtr to let go deletes the object. Objects
// embedded by value or owned by a single owner keep count 0 and are never deleted here.
class RefCountedObject {
public:
    RefCountedObject() : m_nRefCount(0) {}
    RefCountedObject(const RefCountedObject&) : m_nRefCount(0) {}
    RefCountedObject& operator=(const RefCountedObject&) { return *this; }
    virtual ~RefCountedObject() {}

    int getRefCount() const { return m_nRefCount; }
    void addRef() { ++m_nRefCount; }
    // Lowers the count and deletes the object when it reaches 0.
    void release() {
        if (--m_nRefCount == 0) {
            delete this;
        }
    }

private:
    int m_nRefCount; // number of SmartPtrs holding the object
};

// Holds one reference to a T (a RefCountedObject) or nothing. Copies are further holders.
template <class T>
class SmartPtr {
public:
    SmartPtr() : m_pObj(nullptr) {}
    SmartPtr(std::nullptr_t) : m_pObj(nullptr) {}
    SmartPtr(T* pObj) : m_pObj(pObj) { acquire(); }
    SmartPtr(const SmartPtr& other) : m_pObj(other.m_pObj) { acquire(); }
    // The upcast: a holder of a derived type converts to a holder of a base.
    template <class U>
    SmartPtr(const SmartPtr<U>& other) : m_pObj(other.get()) {
        acquire();
    }
    ~SmartPtr() { releaseHeld(); }

    SmartPtr& operator=(const SmartPtr& other) { return assign(other.m_pObj); }
    template <class U>
    SmartPtr& operator=(const SmartPtr<U>& other) {
        return assign(other.get());
    }
    SmartPtr& operator=(T* pObj) { return assign(pObj); }
    SmartPtr& operator=(std::nullptr_t) { return assign(nullptr); }

    T* operator->() const { return m_pObj; }
    T& operator*() const { return *m_pObj; }
    T* get() const { return m_pObj; }
    operator T*() const { return m_pObj; }

    template <class U>
    bool operator==(const SmartPtr<U>& other) const {
        return m_pObj == other.get();
    }
    template <class U>
    bool operator!=(const SmartPtr<U>& other) const {
        return m_pObj != other.get();
    }

private:
    void acquire() {
        if (m_pObj != nullptr) {
            m_pObj->addRef();
        }
    }
    void releaseHeld() {
        T* pOld = m_pObj;
        m_pObj = nullptr;
        if (pOld != nullptr) {
            pOld->release();
        }
    }
    SmartPtr& assign(T* pObj) {
        if (pObj != m_pObj) {
            // Raise the new count before releasing the old object: the old one may own the new.
            if (pObj != nullptr) {
                pObj->addRef();
            }
            releaseHeld();
            m_pObj = pObj;
        }
        return *this;
    }

    T* m_pObj; // the held object, null when empty
};

template <class T>
inline bool isNULL(const SmartPtr<T>& p) {
    return p.get() == nullptr;
}

template <class T>
inline bool notNULL(const SmartPtr<T>& p) {
    return p.get() != nullptr;
}

template <class T>
inline bool isNULL(const T* p) {
    return p == nullptr;
}

template <class T>
inline bool notNULL(const T* p) {
    return p != nullptr;
}

// A new holder of the same object when its run-time type is T or derives from it; empty
// otherwise. Never throws.
template <class T, class U>
inline SmartPtr<T> dynamicCast(const SmartPtr<U>& p) {
    return SmartPtr<T>(dynamic_cast<T*>(p.get()));
}

template <class T, class U>
inline SmartPtr<T> dynamicCast(U* p) {
    return SmartPtr<T>(dynamic_cast<T*>(p));
}

} // namespace ORV
