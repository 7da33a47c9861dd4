// Hash<K,V>: the foundation's one associative container, a reference-counted hash table with
// separate chaining. Each bucket is a List of node pointers; new entries go to the tail of
// their bucket.
//
// The table owns its nodes with the keys and values in them (a String is copied, a SmartPtr
// holds one reference, a raw pointer is copied and not owned). Objects that raw pointer values
// point to are deleted only by clearAndDelete, which owners call explicitly.
//
// A table never grows by itself: owners that fill one in bulk call rehash, which moves to the
// first of the sizes 5, 11, 23, ..., 6421 that holds one entry per bucket. Iteration (getKeys,
// getValues, setAll, rehash) runs from the last bucket to the first, each bucket in insertion
// order. Keys compare exactly (owners lower-case keys that should ignore case); see
// orv2/hash.h for how each key type hashes and prints. Lookups move the bucket lists' cursor
// caches, so a table belongs to one thread at a time.
//
// get of a missing key throws FatalErrorException "Hash key not found : <key text>".
#pragma once

#include "orv2/error.h"
#include "orv2/hash.h"
#include "orv2/list_impl.h"
#include "orv2/refcount.h"
#include "orv2/str.h"
#include "orv2/stream.h"

#include <cstdio>
#include <type_traits>
#include <utility>

namespace ORV {

// One entry of a Hash, owned by it. A node made for a key alone holds the value type's
// default (empty text, 0, false, null).
template <class K, class V>
struct HashNode {
    K key;     // a copy of the key
    V value{}; // the value, stored by value
};

template <class K, class V>
class Hash : public RefCountedObject {
public:
    using Node = HashNode<K, V>;
    using Bucket = List<Node*>;

    explicit Hash(unsigned nBucketCount = 97) : m_pBuckets(nullptr), m_nBucketCount(0) { init(nBucketCount); }
    // Tables are filled entry by entry; a copy has the same bucket count and the same order.
    Hash(const Hash& other) : Hash(other.m_nBucketCount) { setAll(other); }
    Hash(Hash&& other) noexcept : m_pBuckets(other.m_pBuckets), m_nBucketCount(other.m_nBucketCount) {
        other.m_pBuckets = nullptr;
    }
    Hash& operator=(const Hash& other) {
        if (&other != this) {
            init(other.m_nBucketCount);
            setAll(other);
        }
        return *this;
    }
    Hash& operator=(Hash&& other) noexcept {
        std::swap(m_pBuckets, other.m_pBuckets);
        std::swap(m_nBucketCount, other.m_nBucketCount);
        return *this;
    }
    // Destroys every node; objects that raw pointer values point to stay alive.
    ~Hash() override {
        clear();
        delete[] m_pBuckets;
    }

    // ---- Overridable operations ----

    // The form in which a key is stored and looked up: the key unchanged.
    virtual K transformKey(const K& key) { return key; }
    // The stored value of key; throws when the key is missing. The reference stays valid until
    // the entry is removed or the table is cleared, re-initialised or rehashed.
    virtual V& get(const K& key) {
        ORV_TRACE("Hash::get");
        Node* pNode = findNode(transformKey(key));
        if (pNode == nullptr) {
            ORV_THROW(FatalErrorException, (String("Hash key not found : ") + keyToString(key)).c_str());
        }
        return pNode->value;
    }
    // Replaces the value of a present key (its place stays) or adds the entry.
    virtual void set(const K& key, const V& value) {
        ORV_TRACE("Hash::set");
        K k = transformKey(key);
        Node* pNode = findNode(k);
        if (pNode != nullptr) {
            pNode->value = value;
        } else {
            insert(std::move(k), value);
        }
    }
    // Run by getOrCreate after it added a key; does nothing here.
    virtual void onNewKey(const K& key) { transformKey(key); }
    // The stored value of key, added with the default value when missing.
    virtual V& getOrCreate(const K& key) {
        ORV_TRACE("Hash::getOrCreate");
        K k = transformKey(key);
        Node* pNode = findNode(k);
        if (pNode == nullptr) {
            pNode = insertKey(std::move(k));
            onNewKey(key);
        }
        return pNode->value;
    }
    virtual bool hasKey(const K& key) {
        ORV_TRACE("Hash::hasKey");
        return findNode(transformKey(key)) != nullptr;
    }
    // Removes the entry and returns its value (a SmartPtr value's object lives on while the
    // result is held). A missing key changes nothing and yields the default value.
    virtual V remove(const K& key) {
        ORV_TRACE("Hash::remove");
        K k = transformKey(key);
        Bucket& bucket = m_pBuckets[bucketIndex(k)];
        for (ListNode<Node*>* pLink = bucket.iterFirst(); pLink != nullptr; pLink = bucket.iterNext()) {
            if (pLink->value->key == k) {
                Node* pNode = bucket.removeNode(pLink);
                V value(std::move(pNode->value));
                delete pNode;
                return value;
            }
        }
        return V();
    }

    // ---- Queries ----

    // True when no bucket holds an entry.
    bool isEmpty() const {
        for (unsigned i = 0; m_pBuckets != nullptr && i < m_nBucketCount; ++i) {
            if (!m_pBuckets[i].isEmpty()) {
                return false;
            }
        }
        return true;
    }
    unsigned getBucketCount() const { return m_nBucketCount; }
    // New lists of the keys and of the values in iteration order: element i of both belongs to
    // one entry.
    List<K> getKeys() const {
        ORV_TRACE("Hash::getKeys");
        List<K> lKeys;
        forEachNode([&lKeys](Node* pNode) { lKeys.append(pNode->key); });
        return lKeys;
    }
    List<V> getValues() const {
        ORV_TRACE("Hash::getValues");
        List<V> lValues;
        forEachNode([&lValues](Node* pNode) { lValues.append(pNode->value); });
        return lValues;
    }

    // ---- Changes ----

    // Sets every entry of the other table here, in its iteration order; entries only found
    // here keep their values.
    void setAll(const Hash& other) {
        ORV_TRACE("Hash::setAll");
        if (&other == this) {
            return;
        }
        other.forEachNode([this](Node* pNode) { set(pNode->key, pNode->value); });
    }
    // Destroys every entry, from the last bucket to the first; the bucket count stays.
    void clear() {
        ORV_TRACE("Hash::clear");
        for (unsigned i = m_nBucketCount; m_pBuckets != nullptr && i-- > 0;) {
            m_pBuckets[i].clearAndDelete();
        }
    }
    // For tables whose values are raw pointers to objects the owner owns: deletes each of them
    // once, then clears.
    void clearAndDelete() {
        ORV_TRACE("Hash::clearAndDelete");
        static_assert(std::is_pointer<V>::value && !std::is_void<std::remove_pointer_t<V>>::value,
                      "clearAndDelete needs a table of pointers to objects");
        forEachNode([](Node* pNode) {
            delete pNode->value;
            pNode->value = nullptr;
        });
        clear();
    }
    // Moves to the bucket count that suits the number of entries (see hashTableSize); the
    // entries are set again in their old iteration order.
    void rehash() {
        ORV_TRACE("Hash::rehash");
        List<K> lKeys = getKeys();
        int nCount = lKeys.getLength();
        int nSize = tableSize(nCount);
        if (static_cast<unsigned>(nSize) == m_nBucketCount) {
            return;
        }
        List<V> lValues = getValues();
        clear();
        init(static_cast<unsigned>(nSize));
        for (int i = 0; i < nCount; ++i) {
            set(lKeys[i], lValues[i]);
        }
    }
    static int tableSize(int n) { return hashTableSize(n); }

    // ---- Persisted form in the object stream (Hash<String, String> only) ----
    // The tag 0x13 (type 3, version 1), the count as a variable-length integer, then key and
    // value of every entry in iteration order, each as a tagged string.

    void persistTo(ObjectStreamer& os) const {
        ORV_TRACE("Hash::persistTo");
        static_assert(std::is_same<K, String>::value && std::is_same<V, String>::value,
                      "only Hash<String, String> persists");
        int nCount = 0;
        forEachNode([&nCount](Node*) { ++nCount; });
        os.writeByte(0x13);
        os.writeVarInt(nCount);
        forEachNode([&os](Node* pNode) {
            os.writeString(pNode->key);
            os.writeString(pNode->value);
        });
    }
    // Clears the table (the bucket count stays), then reads the current form, ending with a
    // rehash, or one of the two older forms (0x01 or 0x02, then 'h' 's' 'H'):
    //  - version 1: a bucket count (int32, one of the sizes of hashTableSize), then each bucket
    //    as a list by value of node references, a node being its key and value; a line
    //    "WARNING : ..." goes to the standard error stream;
    //  - version 2: the list of keys, then the list of values, each a list by value.
    // Throws BadStreamFormatException on a bad tag, an unknown version, a bad count and data that
    // ends early; entries read before such an error stay. A version-2 value list shorter than
    // its key list ends in the list's index error.
    void persistFrom(ObjectStreamer& os) {
        ORV_TRACE("Hash::persistFrom");
        static_assert(std::is_same<K, String>::value && std::is_same<V, String>::value,
                      "only Hash<String, String> persists");
        clear();
        unsigned char nTag = 0;
        os.readByte(nTag);
        if (nTag == 0x01 || nTag == 0x02) {
            unsigned char pCode[3];
            for (unsigned char& c : pCode) {
                os.readByte(c);
            }
            if (pCode[0] != 'h' || pCode[1] != 's' || pCode[2] != 'H') {
                ORV_THROW(BadStreamFormatException, "Hash::persistFrom : bad stream format\n");
            }
            List<K> lKeys;
            List<V> lValues;
            if (nTag == 0x01) {
                std::fprintf(stderr, "WARNING : %s\n", "Hash::persistFrom : reading old format version 1");
                readOldBuckets(os, lKeys, lValues);
            } else {
                readObject(os, lKeys);
                readObject(os, lValues);
            }
            int nCount = lKeys.getLength();
            init(static_cast<unsigned>(tableSize(nCount)));
            for (int i = 0; i < nCount; ++i) {
                set(lKeys[i], lValues[i]);
            }
            return;
        }
        if ((nTag & 0x0F) != 3) {
            ORV_THROW(BadStreamFormatException, "Hash::persistFrom : bad stream format\n");
        }
        if ((nTag >> 4) != 1) {
            ORV_THROW(BadStreamFormatException, "Hash::persistFrom : unknown format version\n");
        }
        int nCount = os.readVarInt();
        if (nCount < 0) {
            ORV_THROW(BadStreamFormatException, "Hash::persistFrom : bad entry count\n");
        }
        // Every entry takes at least four bytes, so a damaged count ends with the data.
        for (int i = 0; i < nCount; ++i) {
            K key;
            V value;
            os.readString(key);
            os.readString(value);
            set(key, value);
        }
        rehash();
    }

private:
    // A node of the version-1 form: its key, then its value.
    struct PersistedNode {
        String key;          // the entry's key
        String value;        // the entry's value
        bool bOwned = false; // already collected for freeing (a node may be referred to twice)
        void persistTo(ObjectStreamer& os) const {
            os.writeString(key);
            os.writeString(value);
        }
        void persistFrom(ObjectStreamer& os) {
            os.readString(key);
            os.readString(value);
        }
    };

    // Reads the version-1 bucket lists (after the tag) into keys and values in the iteration
    // order they had. The table gets the stored bucket count; when reading fails, the entries
    // read so far are set into it before the error goes on. The nodes read are freed, and the
    // streamer forgets them.
    void readOldBuckets(ObjectStreamer& os, List<K>& lKeys, List<V>& lValues) {
        ORV_TRACE("Hash::readOldBuckets");
        int nBuckets = 0;
        os.readInt(nBuckets);
        if (nBuckets <= 0 || tableSize(nBuckets) != nBuckets) {
            ORV_THROW(BadStreamFormatException,
                      String::format("Hash::persistFrom : bad bucket count %d\n", nBuckets).c_str());
        }
        init(static_cast<unsigned>(nBuckets));
        // Every node read, the last bucket first (the iteration order); a node referred to
        // twice stands twice.
        List<PersistedNode*> lNodes;
        bool bComplete = false;
        try {
            for (int i = 0; i < nBuckets; ++i) {
                List<PersistedNode*> lBucket;
                try {
                    readObject(os, lBucket);
                } catch (...) {
                    lNodes.prependAll(lBucket);
                    throw;
                }
                lNodes.prependAll(lBucket);
                if (lBucket.indexOf(nullptr) >= 0) {
                    ORV_THROW(BadStreamFormatException, "Hash::persistFrom : bad stream format\n");
                }
            }
            bComplete = true;
        } catch (...) {
            adoptOldNodes(os, lNodes, lKeys, lValues, false);
            throw;
        }
        adoptOldNodes(os, lNodes, lKeys, lValues, bComplete);
    }
    // Takes the pairs of the nodes in order (into the lists when bComplete, else straight into
    // the table), then frees each node once.
    void adoptOldNodes(ObjectStreamer& os, List<PersistedNode*>& lNodes, List<K>& lKeys, List<V>& lValues,
                       bool bComplete) {
        List<PersistedNode*> lOwned;
        for (ListNode<PersistedNode*>* pLink = lNodes.getHeadNode(); pLink != nullptr; pLink = pLink->next) {
            PersistedNode* pNode = pLink->value;
            if (pNode == nullptr) {
                continue;
            }
            if (bComplete) {
                lKeys.append(pNode->key);
                lValues.append(pNode->value);
            } else {
                set(pNode->key, pNode->value);
            }
            if (!pNode->bOwned) {
                pNode->bOwned = true;
                lOwned.append(pNode);
            }
        }
        lOwned.clearAndDelete();
        os.forgetLoaded(typeid(PersistedNode));
    }

public:
protected:
    // Drops every entry and the bucket array, then makes n empty buckets (n > 0).
    void init(unsigned n) {
        ORV_TRACE("Hash::init");
        ORV_ASSERT(n > 0);
        if (m_pBuckets != nullptr) {
            clear();
            delete[] m_pBuckets;
            m_pBuckets = nullptr;
        }
        m_pBuckets = new Bucket[n];
        m_nBucketCount = n;
    }
    // The key's hash as an unsigned 32-bit number modulo the bucket count.
    unsigned bucketIndex(const K& k) const { return static_cast<unsigned>(hashKey(k)) % m_nBucketCount; }
    // The node holding k (already transformed), or null.
    Node* findNode(const K& k) const {
        for (ListNode<Node*>* pLink = m_pBuckets[bucketIndex(k)].getHeadNode(); pLink != nullptr;
             pLink = pLink->next) {
            if (pLink->value->key == k) {
                return pLink->value;
            }
        }
        return nullptr;
    }
    // Appends a new node with key k to its bucket without looking for an equal key.
    Node* insertKey(K k) {
        ORV_TRACE("Hash::insertKey");
        Node* pNode = new Node{std::move(k)};
        m_pBuckets[bucketIndex(pNode->key)].append(pNode);
        return pNode;
    }
    Node* insert(K k, const V& v) {
        ORV_TRACE("Hash::insert");
        Node* pNode = new Node{std::move(k), v};
        m_pBuckets[bucketIndex(pNode->key)].append(pNode);
        return pNode;
    }
    // Visits every node in iteration order: buckets from the last to the first, each from head
    // to tail.
    template <class Visit>
    void forEachNode(Visit fnVisit) const {
        for (unsigned i = m_nBucketCount; m_pBuckets != nullptr && i-- > 0;) {
            for (ListNode<Node*>* pLink = m_pBuckets[i].getHeadNode(); pLink != nullptr;
                 pLink = pLink->next) {
                fnVisit(pLink->value);
            }
        }
    }

    Bucket* m_pBuckets;      // the bucket lists, one array; null only in a moved-from table
    unsigned m_nBucketCount; // number of buckets, at least 1
};

} // namespace ORV
