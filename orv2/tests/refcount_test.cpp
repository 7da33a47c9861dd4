/*
 * Checks the intrusive reference count through SmartPtr: holders raise and lower a count kept in
 * the object, and the last one to let go deletes it. Tracked objects report their destruction
 * through an outside counter, so the tests can tell a release from a deletion.
 */
#include "orv2/refcount.h"

#include <gtest/gtest.h>

using namespace ORV;

namespace {

// Copies share the counter's address, so their destruction is counted too. The counter must be
// declared before the objects, to be destroyed after them.
struct Tracked : RefCountedObject {
    explicit Tracked(int* pDeleted) : m_pDeleted(pDeleted) {}
    ~Tracked() override { ++*m_pDeleted; }
    int* m_pDeleted;
};

struct Derived : Tracked {
    using Tracked::Tracked;
};

struct Unrelated : RefCountedObject {};

} // namespace

TEST(SmartPtr, LastHolderDeletes) {
    int nDeleted = 0;
    {
        SmartPtr<Tracked> p(new Tracked(&nDeleted));
        EXPECT_EQ(p->getRefCount(), 1);
        SmartPtr<Tracked> q = p;
        EXPECT_EQ(p->getRefCount(), 2);
        q = p; // same object: nothing changes
        EXPECT_EQ(p->getRefCount(), 2);
        q = nullptr;
        EXPECT_TRUE(isNULL(q));
        EXPECT_EQ(p->getRefCount(), 1);
        EXPECT_EQ(nDeleted, 0);
    }
    EXPECT_EQ(nDeleted, 1);
}

// A count belongs to the holders of one object. If it were copied, the new object would start with
// references that nobody will release.
TEST(SmartPtr, CopiedObjectStartsAtZero) {
    int nDeleted = 0;
    SmartPtr<Tracked> p(new Tracked(&nDeleted));
    Tracked copy(*p);
    EXPECT_EQ(copy.getRefCount(), 0);
    copy = *p;
    EXPECT_EQ(copy.getRefCount(), 0);
    EXPECT_EQ(p->getRefCount(), 1);
}

TEST(SmartPtr, UpcastAndDynamicCast) {
    int nDeleted = 0;
    SmartPtr<Derived> d(new Derived(&nDeleted));
    SmartPtr<Tracked> base = d;
    EXPECT_EQ(d->getRefCount(), 2);
    SmartPtr<Derived> back = dynamicCast<Derived>(base);
    EXPECT_EQ(back, d);
    EXPECT_EQ(d->getRefCount(), 3);

    SmartPtr<RefCountedObject> other(new Unrelated);
    // A failed cast gives null and leaves no reference behind, hence the count of 1 on the next
    // line.
    EXPECT_TRUE(isNULL(dynamicCast<Tracked>(other)));
    EXPECT_EQ(other->getRefCount(), 1);
    EXPECT_TRUE(isNULL(dynamicCast<Tracked>(SmartPtr<RefCountedObject>())));
}

TEST(SmartPtr, EmbeddedObjectIsNeverDeleted) {
    int nDeleted = 0;
    SmartPtr<Tracked> pHeld(new Tracked(&nDeleted));
    {
        // Copies and assignments never take a count along.
        Tracked embedded(*pHeld);
        EXPECT_EQ(embedded.getRefCount(), 0);
        embedded = *pHeld;
        EXPECT_EQ(embedded.getRefCount(), 0);
        EXPECT_EQ(pHeld->getRefCount(), 1);
        // An owner that keeps a reference of its own may lend the object to holders: their
        // letting go never deletes it.
        embedded.addRef();
        {
            SmartPtr<Tracked> pLent(&embedded);
            SmartPtr<Tracked> pCopy = pLent;
            EXPECT_EQ(embedded.getRefCount(), 3);
        }
        EXPECT_EQ(embedded.getRefCount(), 1);
        EXPECT_EQ(nDeleted, 0);
    }
    EXPECT_EQ(nDeleted, 1); // the embedded one, by its scope
    pHeld = nullptr;
    EXPECT_EQ(nDeleted, 2);
}

TEST(SmartPtr, ReassignReleasesOldAfterTakingNew) {
    struct Owner : RefCountedObject {
        SmartPtr<Owner> m_pChild;
    };
    SmartPtr<Owner> p(new Owner);
    p->m_pChild = new Owner;
    SmartPtr<Owner> child = p->m_pChild;
    child = nullptr;
    // The right-hand side lives inside the object that p lets go. Releasing first would destroy
    // the old Owner, its m_pChild and with it the new object, before p had taken its reference.
    p = p->m_pChild; // the old object owns the new one
    ASSERT_TRUE(notNULL(p));
    EXPECT_EQ(p->getRefCount(), 1);
}
