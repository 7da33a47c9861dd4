/*
 * Checks a cache that maps names to reference-counted objects and asks a loader for the names it
 * lacks. The tests watch the reference count of a held object, the number of loader calls and the
 * number of live instances, so a reference kept too long or dropped too early shows up as a wrong
 * number. Entries go in through a lookup or by hand with a keep flag, and purging then removes
 * those that are neither kept nor held outside the cache. The fixture connects the loader before
 * each test body runs.
 */
#include "fenlow/core/rescache.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using ORV::SmartPtr;
using ORV::String;

namespace {

// A cached object that counts the live instances.
struct Thing : public ORV::RefCountedObject {
    explicit Thing(const String& sName) : m_sName(sName) { ++s_nLive; }
    ~Thing() override { --s_nLive; }
    String m_sName;
    static int s_nLive;
};
int Thing::s_nLive = 0;

struct ThingLoader : public IResourceLoader<Thing> {
    Thing* load(const String& sName) override {
        // Counted before the missing-name check, so a load that throws counts as well.
        ++m_nLoads;
        if (m_missing.count(sName.c_str()) != 0) {
            ORV_THROW(ORV::ResourceException, "no such thing");
        }
        return new Thing(sName);
    }
    bool exists(const String& sName) override { return m_missing.count(sName.c_str()) == 0; }
    int m_nLoads = 0;
    std::set<std::string> m_missing;
};

class ResCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The counter is static and carries over between tests, so it is reset here to keep one
        // test's leftovers out of the next one's counts.
        Thing::s_nLive = 0;
        m_cache.setLoader(&m_loader);
    }
    // Declared before the cache so that it is destroyed after it: the cache is given this object's
    // address and does not own it.
    ThingLoader m_loader;
    ResCache<Thing> m_cache;
};

TEST_F(ResCacheTest, SharesOneObjectPerNameAndLoadsOnce) {
    SmartPtr<Thing> pA = m_cache.get("hero");
    SmartPtr<Thing> pB = m_cache.get("hero");
    EXPECT_EQ(pA.get(), pB.get());
    EXPECT_EQ(1, m_loader.m_nLoads);
    EXPECT_EQ(String("hero"), pA->m_sName);
    EXPECT_EQ(3, pA->getRefCount()); // the entry and the two holders
    EXPECT_TRUE(m_cache.has("hero"));
}

TEST_F(ResCacheTest, NamesDifferingInCaseAreDifferentEntries) {
    SmartPtr<Thing> pA = m_cache.get("Hero");
    SmartPtr<Thing> pB = m_cache.get("hero");
    EXPECT_NE(pA.get(), pB.get());
    EXPECT_EQ(2, m_loader.m_nLoads);
    // Two entries show that names are compared with their case, so "Hero" cannot return the object
    // loaded for "hero".
    EXPECT_EQ(2, m_cache.getNames().getLength());
}

TEST_F(ResCacheTest, DisabledCacheLoadsEveryTimeAndStoresNothing) {
    EXPECT_TRUE(m_cache.setEnabled(false));
    SmartPtr<Thing> pA = m_cache.get("hero");
    SmartPtr<Thing> pB = m_cache.get("hero");
    EXPECT_NE(pA.get(), pB.get());
    EXPECT_EQ(2, m_loader.m_nLoads);
    EXPECT_FALSE(m_cache.has("hero"));
    // The holder's reference is the only one; a count of 2 would mean that the disabled cache had
    // stored the object after all.
    EXPECT_EQ(1, pA->getRefCount());
    EXPECT_FALSE(m_cache.setEnabled(true));
    EXPECT_TRUE(m_cache.isEnabled());
}

TEST_F(ResCacheTest, DisabledCacheStillAnswersFromItsEntries) {
    SmartPtr<Thing> pA = m_cache.get("hero");
    m_cache.setEnabled(false);
    // Disabling stops new entries but drops none, so the object loaded earlier is returned and the
    // load count stays at 1.
    EXPECT_EQ(pA.get(), m_cache.get("hero").get());
    EXPECT_EQ(1, m_loader.m_nLoads);
}

TEST_F(ResCacheTest, PurgeDropsOnlyObjectsNobodyElseHolds) {
    SmartPtr<Thing> pHeld = m_cache.get("hero");
    EXPECT_FALSE(m_cache.purge("hero"));
    EXPECT_TRUE(m_cache.has("hero"));
    EXPECT_EQ(2, pHeld->getRefCount()); // the purge's own reference is gone again
    // Releasing the last outside holder leaves the entry's reference alone, which is the state in
    // which a purge succeeds.
    pHeld = nullptr;
    EXPECT_EQ(1, Thing::s_nLive);
    EXPECT_TRUE(m_cache.purge("hero"));
    EXPECT_EQ(0, Thing::s_nLive);
    EXPECT_FALSE(m_cache.has("hero"));
    SmartPtr<Thing> pAgain = m_cache.get("hero");
    EXPECT_EQ(2, m_loader.m_nLoads);
}

TEST_F(ResCacheTest, PurgeOfAnUnknownNameIsFalse) {
    EXPECT_FALSE(m_cache.purge("nothing"));
}

TEST_F(ResCacheTest, KeptObjectsSurvivePurgeAll) {
    m_cache.add("kept", SmartPtr<Thing>(new Thing("kept")), true);
    m_cache.add("loose", SmartPtr<Thing>(new Thing("loose")), false);
    // The returned pointer is discarded, so only the entry holds this object and purgeAll drops
    // it; "held" differs only in that pHeld still refers to it.
    m_cache.get("loaded");
    SmartPtr<Thing> pHeld = m_cache.get("held");
    EXPECT_EQ(4, Thing::s_nLive);
    m_cache.purgeAll();
    ORV::List<String> lNames = m_cache.getNames();
    // Sorted so that the expectations do not depend on the order in which getNames lists the
    // entries.
    lNames.sort();
    ASSERT_EQ(2, lNames.getLength());
    EXPECT_EQ(String("held"), lNames[0]);
    EXPECT_EQ(String("kept"), lNames[1]);
    EXPECT_EQ(2, Thing::s_nLive);
}

TEST_F(ResCacheTest, AddReplacesAndReleasesAnEarlierEntry) {
    SmartPtr<Thing> pFirst(new Thing("first"));
    m_cache.add("x", pFirst, false);
    m_cache.add("x", SmartPtr<Thing>(new Thing("second")), false);
    // Back to the test's own reference: replacing the entry released the one the cache had.
    EXPECT_EQ(1, pFirst->getRefCount());
    EXPECT_EQ(String("second"), m_cache.get("x")->m_sName);
    EXPECT_EQ(0, m_loader.m_nLoads);
}

// Adding under a kept name again lets go of the earlier object altogether: a cache that is
// refilled under the same names (as a loader run per input does) stays the size it was.
TEST_F(ResCacheTest, ReplacingAKeptEntryLetsGoOfTheEarlierObject) {
    for (int i = 0; i < 100; ++i) {
        m_cache.add("x", SmartPtr<Thing>(new Thing("kept")), true);
    }
    EXPECT_EQ(1, Thing::s_nLive);
    m_cache.purgeAll();
    EXPECT_EQ(1, Thing::s_nLive) << "the last one is still kept";
    // Replacing with the flag off also ends the keeping of the name, so the next purgeAll can
    // empty the cache.
    m_cache.add("x", SmartPtr<Thing>(new Thing("loose")), false);
    EXPECT_EQ(1, Thing::s_nLive);
    m_cache.purgeAll();
    EXPECT_EQ(0, Thing::s_nLive) << "no longer kept";
    // One object kept under two names stays while either name keeps it.
    SmartPtr<Thing> pShared(new Thing("shared"));
    m_cache.add("a", pShared, true);
    m_cache.add("b", pShared, true);
    m_cache.add("a", SmartPtr<Thing>(new Thing("other")), false);
    // With the test's reference gone, only the keep under "b" can save the shared object. Name "a"
    // now refers to "other", which is not kept, so the purge should leave one name.
    pShared = nullptr;
    m_cache.purgeAll();
    ORV::List<String> lNames = m_cache.getNames();
    ASSERT_EQ(1, lNames.getLength());
    EXPECT_EQ(String("shared"), m_cache.get("b")->m_sName);
}

TEST_F(ResCacheTest, LoaderFailurePassesThroughAndStoresNothing) {
    m_loader.m_missing.insert("ghost");
    EXPECT_THROW(m_cache.get("ghost"), ORV::ResourceException);
    EXPECT_FALSE(m_cache.has("ghost"));
    // The loader throws before it constructs a Thing, so neither an entry nor an object remains.
    EXPECT_EQ(0, Thing::s_nLive);
}

TEST_F(ResCacheTest, MissWithoutLoaderFailsAnAssertion) {
    ResCache<Thing> bare;
    try {
        bare.get("x");
        FAIL() << "no exception";
    } catch (const ORV::AssertFailException& e) {
        // The message carries the text of the failed condition, so renaming that member in the
        // cache breaks this comparison.
        EXPECT_STREQ("Assertion failed : m_pLoader", e.getMessage());
    }
}

TEST_F(ResCacheTest, DestructionReleasesEverythingButNotTheLoader) {
    {
        ResCache<Thing> cache;
        cache.setLoader(&m_loader);
        cache.get("a");
        // Added as kept, to show that the flag protects an entry from purging but not from the end
        // of the cache itself.
        cache.add("b", SmartPtr<Thing>(new Thing("b")), true);
        EXPECT_EQ(2, Thing::s_nLive);
    }
    EXPECT_EQ(0, Thing::s_nLive);
    EXPECT_EQ(1, m_loader.m_nLoads); // still usable
}

} // namespace
