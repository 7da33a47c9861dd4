/*
 * Pins down how Hash places, finds, orders and releases its entries. A key is reduced to a 32-bit
 * number by hashKey, taken as unsigned modulo the bucket count to pick a bucket, and then compared
 * with == inside that bucket. Iteration runs over the buckets from last to first, so many expected
 * orders follow from the key values and the default of 97 buckets. Text hashes are also compared
 * with an independent calculation in Python, and counting destructors show who deletes stored
 * objects.
 */
#include "orv2/hash_impl.h"

#include "orv2/str.h"
#include "support/byte_streams.h"
#include "support/list_items.h"
#include "support/python_oracle.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

using namespace ORV;
using qoxtest::items;
using qoxtest::texts;
using qoxtest::toHex;

namespace {

// Opens the bucket choice and the buckets to the test.
template <class K, class V>
struct Probe : Hash<K, V> {
    using Hash<K, V>::Hash;
    using Hash<K, V>::bucketIndex;
    // The base class depends on the template parameters, so the member is found only through
    // this->. The index is not checked and must be below the bucket count.
    int bucketLength(unsigned b) const { return this->m_pBuckets[b].getLength(); }
};

// The message of the FatalErrorException a call throws; "" when it throws none.
const auto thrownMessage = &qoxtest::thrownMessage<FatalErrorException>;

// Counts destructor calls for objects held by raw pointer. The counter is borrowed and must
// outlive the object.
struct Counted {
    explicit Counted(int* pDeleted) : m_pDeleted(pDeleted) {}
    ~Counted() { ++*m_pDeleted; }
    int* m_pDeleted;
};

// The same count for reference-counted objects, where the last SmartPtr to let go triggers it.
struct Shared : RefCountedObject {
    explicit Shared(int* pDeleted) : m_pDeleted(pDeleted) {}
    ~Shared() override { ++*m_pDeleted; }
    int* m_pDeleted;
};

struct Image; // keys of this kind are only ever compared and printed

} // namespace

// A key type from another layer joins through hashKey, keyToString and == beside it.
namespace paint {
struct Rgb {
    int r, g, b;
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};
// Found by argument-dependent lookup, so it has to live in the namespace of Rgb. For (1, 2, 3) it
// gives 0x010203, which is 66051.
int hashKey(const Rgb& c) {
    return (c.r << 16) | (c.g << 8) | c.b;
}
// Supplies the key's text for the message of a failed get.
ORV::String keyToString(const Rgb& c) {
    return ORV::String::format("(%d, %d, %d)", c.r, c.g, c.b);
}
} // namespace paint

TEST(Hash, TextHashAndBucketsAgreeWithPython) {
    // The keys cover the empty text, bytes above 127, which count as negative, and a text long
    // enough to overflow 32 bits many times.
    const std::vector<std::string> keys = {
        "",
        "a",
        "abc",
        "\xE9",
        "\x80\xFF",
        "Hello, World",
        "images/bar_counter.png",
        std::string(300, 'z') + "overflow many times",
        "settings.fullscreen",
    };
    // The text hash written out independently: every byte as signed, then the NUL.
    const char* pScript = "import sys\n"
                          "for a in sys.argv[1:]:\n"
                          "    h = 0\n"
                          "    for b in bytes.fromhex(a) + b'\\0':\n"
                          "        h = (h * 31 + (b - 256 if b > 127 else b)) % (1 << 32)\n"
                          "    print(h - (1 << 32) if h >= (1 << 31) else h, h % 97, h % 6421)\n";
    std::vector<std::string> args;
    for (const std::string& s : keys) {
        // Passed as hex because the keys contain bytes that are not valid text on a command line.
        args.push_back(toHex(s));
    }
    qoxtest::PythonResult py = qoxtest::runPython(pScript, args);
    ASSERT_EQ(py.nExitCode, 0);
    std::vector<std::string> lines = qoxtest::splitLines(py.sOutput);
    // Fatal on a mismatch, since the loop below indexes both vectors with the same counter.
    ASSERT_EQ(lines.size(), keys.size());

    // The default table has 97 buckets, matching the second number the script prints; the third
    // belongs to the 6421 of the larger table.
    Probe<String, int> table;
    Probe<String, int> big(6421);
    for (size_t i = 0; i < keys.size(); ++i) {
        std::istringstream in(lines[i]);
        long long nHash = 0;
        unsigned nBucket = 0;
        unsigned nBigBucket = 0;
        in >> nHash >> nBucket >> nBigBucket;
        String sKey(keys[i].c_str());
        EXPECT_EQ(hashKey(sKey), nHash) << toHex(keys[i]);
        EXPECT_EQ(table.bucketIndex(sKey), nBucket) << toHex(keys[i]);
        EXPECT_EQ(big.bucketIndex(sKey), nBigBucket) << toHex(keys[i]);
        table.set(sKey, static_cast<int>(i));
        // At least one and not exactly one, because keys may share a bucket: "" and "a" both land
        // in bucket 0.
        EXPECT_GE(table.bucketLength(nBucket), 1);
    }
}

TEST(Hash, WorkedBucketExamples) {
    EXPECT_EQ(hashKey(""), 0);
    // The terminating NUL takes part: 'a' is 97, and 97 * 31 + 0 = 3007.
    EXPECT_EQ(hashKey("a"), 3007);
    // Step by step: 97, then 97 * 31 + 98 = 3105, then 3105 * 31 + 99 = 96354, and the NUL makes
    // 96354 * 31 = 2986974.
    EXPECT_EQ(hashKey("abc"), 2986974);
    // As a signed byte 0xE9 is -23, and -23 * 31 = -713.
    EXPECT_EQ(hashKey("\xE9"), -713);
    // A null text hashes like an empty one and is not read.
    EXPECT_EQ(hashKey(static_cast<const char*>(nullptr)), 0);

    Probe<String, int> texts;
    EXPECT_EQ(texts.bucketIndex(""), 0u);
    EXPECT_EQ(texts.bucketIndex("a"), 0u);
    EXPECT_EQ(texts.bucketIndex("abc"), 53u);
    EXPECT_EQ(texts.bucketIndex("\xE9"), 1u);
    Probe<int, int> ints;
    // The hash is taken as unsigned before the modulo: 4294967295 % 97 = 34. A signed remainder
    // would be -1 and no valid index.
    EXPECT_EQ(ints.bucketIndex(-1), 34u);
    EXPECT_EQ(ints.bucketIndex(98), 1u);
}

TEST(Hash, WideKeysFoldTo32Bits) {
    EXPECT_EQ(hashKey(5ul), 5);
    // The high half is zero, so the low half passes through unchanged and reads as -1 when signed.
    EXPECT_EQ(hashKey(0xFFFFFFFFul), -1);
    EXPECT_EQ(hashKey((1ull << 32) + 5), 4); // high half XORed into the low half
    EXPECT_EQ(hashKey(reinterpret_cast<const void*>(std::uintptr_t{0x100000001})), 0);
    EXPECT_EQ(hashKey(reinterpret_cast<const void*>(std::uintptr_t{0x1234})), 0x1234);

    Probe<unsigned long, unsigned long> ids;
    EXPECT_EQ(ids.bucketIndex(0xFFFFFFFFul), 34u);
    ids.set((1ul << 32) + 5, 1);
    ids.set(5, 2);
    EXPECT_EQ(ids.get((1ul << 32) + 5), 1u); // same bucket, still told apart
    EXPECT_EQ(ids.get(5), 2u);
}

TEST(Hash, MissingKeyMessageNamesTheKey) {
    Hash<String, int> byText;
    Hash<int, int> byInt;
    Hash<unsigned long, unsigned long> byId;
    Hash<Image*, String> byPointer;
    Hash<paint::Rgb, int> byColor;
    struct Case {
        std::string sMessage;
        std::string sExpected;
    };
    // The calls run while the table is being built. An unsigned long that fits in 32 bits is
    // printed as a signed 32-bit number, so 4294967295 reads -1, while 1 << 40 is printed in full.
    // Pointers are padded to eight hex digits and grow beyond that when needed.
    const Case cases[] = {
        {thrownMessage([&] { byText.get("nope"); }), "Hash key not found : \"nope\""},
        {thrownMessage([&] { byText.get(""); }), "Hash key not found : \"\""},
        {thrownMessage([&] { byInt.get(-5); }), "Hash key not found : -5"},
        {thrownMessage([&] { byId.get(4294967295ul); }), "Hash key not found : -1"},
        {thrownMessage([&] { byId.get(2147483648ul); }), "Hash key not found : -2147483648"},
        {thrownMessage([&] { byId.get(1ul << 40); }), "Hash key not found : 1099511627776"},
        {thrownMessage([&] { byPointer.get(reinterpret_cast<Image*>(std::uintptr_t{0xAB})); }),
         "Hash key not found : 0x000000AB"},
        {thrownMessage([&] { byPointer.get(reinterpret_cast<Image*>(std::uintptr_t{0x7F12DEADBEEF})); }),
         "Hash key not found : 0x7F12DEADBEEF"},
        {thrownMessage([&] {
             byColor.get(paint::Rgb{1, 2, 3});
         }),
         "Hash key not found : (1, 2, 3)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.sMessage, c.sExpected);
    }
    // A failed get must not leave an entry behind, unlike getOrCreate.
    EXPECT_TRUE(byText.isEmpty());
    EXPECT_TRUE(byInt.isEmpty());
}

TEST(Hash, IterationRunsFromTheLastBucketInInsertionOrder) {
    struct Case {
        std::vector<int> inserted;
        std::vector<int> expected;
    };
    // With 97 buckets, 98 shares bucket 1 with key 1, and 97 shares bucket 0 with key 0. In the
    // third case 96 comes first from the last bucket, then 3, then 98 and 1 in the order they were
    // added.
    const Case cases[] = {
        {{1, 2}, {2, 1}},
        {{1, 98}, {1, 98}}, // one bucket: insertion order
        {{98, 1, 96, 3}, {96, 3, 98, 1}},
        {{-1, 0, 97}, {-1, 0, 97}}, // -1 lands in bucket 34
    };
    for (const Case& c : cases) {
        Hash<int, int> table;
        for (int n : c.inserted) {
            table.set(n, n * 10);
        }
        EXPECT_EQ(items(table.getKeys()), c.expected);
        std::vector<int> values;
        // Values are ten times their key, so this also proves that getValues runs in the same
        // order as getKeys.
        for (int n : c.expected) {
            values.push_back(n * 10);
        }
        EXPECT_EQ(items(table.getValues()), values);
    }

    Hash<int, int> table;
    table.set(1, 10);
    table.set(98, 20);
    table.set(1, 30); // replacing keeps the entry's place
    EXPECT_EQ(items(table.getKeys()), (std::vector<int>{1, 98}));
    EXPECT_EQ(items(table.getValues()), (std::vector<int>{30, 20}));
}

TEST(Hash, GetOrCreateAddsOneDefaultEntry) {
    Hash<String, int> ints;
    // The reference points at the stored value, so the assignment below changes the table itself.
    int& n = ints.getOrCreate("k");
    EXPECT_EQ(n, 0);
    n = 7;
    EXPECT_EQ(ints.getOrCreate("k"), 7);
    EXPECT_EQ(ints.getKeys().getLength(), 1);

    Hash<String, bool> flags;
    EXPECT_FALSE(flags.getOrCreate("f"));
    Hash<String, String> strings;
    EXPECT_EQ(strings.getOrCreate("s"), "");
    Hash<int, void*> pointers;
    EXPECT_EQ(pointers.getOrCreate(3), nullptr);
    EXPECT_TRUE(pointers.hasKey(3));
    EXPECT_FALSE(pointers.hasKey(4));

    Hash<String, List<String>> lists;
    // The first call creates the empty list; the second must find that same list, or "a" would be
    // lost.
    lists.getOrCreate("fr").append("a");
    lists.getOrCreate("fr").append("b");
    EXPECT_EQ(texts(lists.get("fr")), (std::vector<std::string>{"a", "b"}));
}

TEST(Hash, RemoveReturnsTheValue) {
    int nDeleted = 0;
    Probe<int, SmartPtr<Shared>> table;
    table.set(1, new Shared(&nDeleted));
    table.set(98, new Shared(&nDeleted)); // same bucket as 1
    table.set(2, new Shared(&nDeleted));
    {
        // The table's reference passes to the result, so p is the sole holder once the entry is
        // gone.
        SmartPtr<Shared> p = table.remove(1);
        EXPECT_TRUE(notNULL(p));
        EXPECT_EQ(nDeleted, 0); // alive while the result is held
        EXPECT_EQ(p->getRefCount(), 1);
    }
    EXPECT_EQ(nDeleted, 1);
    EXPECT_EQ(table.bucketLength(1), 1);
    // A missing key gives a default value, here a null pointer. Key 1 is looked for in a bucket
    // that still holds 98, key 3 in an empty one.
    EXPECT_TRUE(isNULL(table.remove(1))); // missing: nothing changes
    EXPECT_TRUE(isNULL(table.remove(3)));
    EXPECT_EQ(items(table.getKeys()), (std::vector<int>{2, 98}));
    // The result is not kept, so the object dies with the temporary at the end of this statement.
    table.remove(98);
    EXPECT_EQ(table.bucketLength(1), 0);
    EXPECT_EQ(nDeleted, 2);
}

TEST(Hash, TableSizes) {
    // The result is the smallest fixed size not below the request. Requests above 6421 stay at
    // 6421, so larger tables get longer buckets instead of more of them.
    const std::pair<int, int> cases[] = {{-3, 5},   {0, 5},       {5, 5},       {6, 11},     {97, 97},
                                         {98, 197}, {3204, 6421}, {6421, 6421}, {6422, 6421}};
    for (const auto& c : cases) {
        // The extra parentheses keep the comma between the template arguments from splitting the
        // macro's arguments.
        EXPECT_EQ((Hash<int, int>::tableSize(c.first)), c.second) << c.first;
    }
}

TEST(Hash, RehashPicksTheSizeForTheEntries) {
    Hash<int, int> empty;
    empty.rehash();
    // With no entries the default 97 buckets shrink to the smallest size.
    EXPECT_EQ(empty.getBucketCount(), 5u);

    // The first of the fixed sizes that is not below the number of entries.
    for (const std::pair<int, int>& c :
         {std::make_pair(97, 97), std::make_pair(98, 197), std::make_pair(3, 5)}) {
        int nCount = c.first;
        Hash<String, int> table;
        for (int i = 0; i < nCount; ++i) {
            table.set(String::format("key%d", i), i);
        }
        table.rehash();
        EXPECT_EQ(static_cast<int>(table.getBucketCount()), c.second);
        for (int i = 0; i < nCount; ++i) {
            // A changed bucket count moves keys to other buckets, so lookup must work with the new
            // count for each of them.
            EXPECT_EQ(table.get(String::format("key%d", i)), i);
        }
        EXPECT_EQ(table.getKeys().getLength(), nCount);
    }

    // After a rehash the order is that of the new bucket count: 5 buckets, from the last.
    Hash<int, int> small;
    for (int n : {1, 2, 6, 3}) {
        small.set(n, n);
    }
    // Four entries give 5 buckets, where 1 and 6 share bucket 1. The rehash takes the entries in
    // the old iteration order 6, 3, 2, 1, so 6 ends up before 1 although 1 was inserted first.
    small.rehash();
    EXPECT_EQ(items(small.getKeys()), (std::vector<int>{3, 2, 6, 1}));
}

TEST(Hash, ClearKeepsPointedObjectsAndClearAndDeleteDeletesThem) {
    int nDeleted = 0;
    // Lives on the stack, so a clear that deleted its pointers would be an error here and not just
    // a wrong count.
    Counted a(&nDeleted);
    Hash<String, Counted*> borrowed;
    borrowed.set("a", &a);
    borrowed.clear();
    EXPECT_TRUE(borrowed.isEmpty());
    EXPECT_EQ(borrowed.getBucketCount(), 97u);
    EXPECT_EQ(nDeleted, 0);

    Hash<String, Counted*> owned;
    owned.set("x", new Counted(&nDeleted));
    owned.set("y", new Counted(&nDeleted));
    owned.set("z", new Counted(&nDeleted));
    EXPECT_FALSE(owned.isEmpty());
    owned.clearAndDelete();
    EXPECT_EQ(nDeleted, 3);
    EXPECT_TRUE(owned.isEmpty());
}

TEST(Hash, SetAllAndCopies) {
    Hash<String, int> other;
    other.set("a", 1);
    other.set("b", 2);
    Hash<String, int> table;
    table.set("b", 5);
    table.set("c", 6);
    // The incoming value wins for a shared key, so "b" goes from 5 to 2, and "c", which the other
    // table lacks, stays.
    table.setAll(other);
    EXPECT_EQ(table.get("a"), 1);
    EXPECT_EQ(table.get("b"), 2);
    EXPECT_EQ(table.get("c"), 6);
    EXPECT_EQ(table.getKeys().getLength(), 3);

    Hash<String, int> copy(table);
    copy.set("d", 4);
    EXPECT_EQ(texts(copy.getKeys()).size(), 4u);
    EXPECT_FALSE(table.hasKey("d"));
    copy = table;
    // Compared without sorting: an assigned table also keeps the iteration order.
    EXPECT_EQ(texts(copy.getKeys()), texts(table.getKeys()));
    EXPECT_EQ(items(copy.getValues()), items(table.getValues()));
}

TEST(Hash, KeysCompareExactly) {
    Hash<String, String> table;
    table.set("Key", "upper");
    table.set("key", "lower");
    EXPECT_EQ(table.get("Key"), "upper");
    EXPECT_EQ(table.get("key"), "lower");
    EXPECT_FALSE(table.hasKey("KEY"));
}
