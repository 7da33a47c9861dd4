// List<T>: the foundation's one sequence container, a reference-counted doubly linked list of
// values with indexed access through a cached cursor.
//
// The list owns its nodes and the element values stored in them (a String is copied, a SmartPtr
// holds one reference, a raw pointer is copied and not owned). Objects that raw pointer elements
// point to are deleted only by clearAndDelete, which owners call explicitly.
//
// Indexed access remembers the node it reached last: reading by increasing index costs one step
// per element, while a backward read, or the first read after the links changed, walks again
// from the head. Even reads move that cache, so a list belongs to one thread at a time.
//
// A bad index throws FatalErrorException "List index out of range : <index> (have <count>)".
#pragma once

#include "orv2/error.h"
#include "orv2/refcount.h"
#include "orv2/stream.h"

#include <cstdint>
#include <type_traits>
#include <utility>

namespace ORV {

class String;

// Throws the list's index error for index nIndex of a list of nCount elements.
[[noreturn]] void throwListIndexError(int nIndex, int nCount);

// One element of a List, owned by it.
template <class T>
struct ListNode {
    ListNode* next; // following node, null at the tail
    ListNode* prev; // preceding node, null at the head
    T value;        // the element, stored by value
};

template <class T>
class List : public RefCountedObject {
public:
    using Node = ListNode<T>;

    List()
        : m_pHead(nullptr), m_pTail(nullptr), m_nCount(0), m_pIterNode(nullptr), m_nIterIndex(-1),
          m_pCursorNode(nullptr), m_nCursorIndex(-1) {}
    // Copies the other's elements in order (shallow for pointer elements).
    List(const List& other) : List() { *this = other; }
    // Takes over the other's nodes; the other is left empty.
    List(List&& other) noexcept : List() { takeNodes(other); }
    // A list of strings made of the given texts, in argument order.
    template <class U = T, std::enable_if_t<std::is_same<U, String>::value, int> = 0>
    explicit List(const T& s1) : List() {
        append(s1);
    }
    template <class U = T, std::enable_if_t<std::is_same<U, String>::value, int> = 0>
    List(const T& s1, const T& s2, const T& s3) : List() {
        append(s1);
        append(s2);
        append(s3);
    }
    template <class U = T, std::enable_if_t<std::is_same<U, String>::value, int> = 0>
    List(const T& s1, const T& s2, const T& s3, const T& s4) : List() {
        append(s1);
        append(s2);
        append(s3);
        append(s4);
    }
    // Pointed-to objects of raw pointer elements stay alive.
    ~List() override { clear(); }

    // Replaces the elements by copies of the other's, in order. The reference count stays.
    List& operator=(const List& other) {
        ORV_TRACE("List::operator=");
        if (&other == this) {
            return *this;
        }
        clear();
        int nCount = other.m_nCount;
        const Node* pNode = other.m_pHead;
        for (int i = 0; i < nCount; ++i, pNode = pNode->next) {
            append(pNode->value);
        }
        return *this;
    }
    List& operator=(List&& other) noexcept {
        if (&other != this) {
            clear();
            takeNodes(other);
        }
        return *this;
    }

    // ---- Size and access ----

    int getLength() const { return m_nCount; }
    int size() const { return m_nCount; }
    bool isEmpty() const { return m_nCount == 0; }

    // The node at index i (0 .. count - 1), through the cursor cache.
    Node* getNode(int i) { return findNode(i); }
    const Node* getNode(int i) const { return findNode(i); }
    Node* getNodeAt(int i) {
        ORV_TRACE("List::getNodeAt");
        return findNode(i);
    }
    Node* getHeadNode() const { return m_pHead; }
    Node* getTailNode() const { return m_pTail; }

    // Element i: a copy, a reference, or replaced by a copy of v.
    T get(int i) const { return findNode(i)->value; }
    T& operator[](int i) { return findNode(i)->value; }
    const T& operator[](int i) const { return findNode(i)->value; }
    void set(int i, const T& v) { findNode(i)->value = v; }

    // Copies of the first and last element; the list must not be empty.
    T getFirst() const {
        ORV_ASSERT(!isEmpty());
        return m_pHead->value;
    }
    T getLast() const {
        ORV_ASSERT(!isEmpty());
        return m_pTail->value;
    }

    // Index of the first element equal to v (the element type's ==), -1 when there is none.
    int indexOf(const T& v) const {
        ORV_TRACE("List::indexOf");
        int i = 0;
        for (const Node* pNode = m_pHead; pNode != nullptr; pNode = pNode->next, ++i) {
            if (pNode->value == v) {
                return i;
            }
        }
        return -1;
    }

    // ---- Insertion: each returns the new node ----

    // Links a copy of v after pAfter; a null pAfter puts it before the first element.
    Node* insertAfter(Node* pAfter, const T& v) {
        ORV_TRACE("List::insertAfter");
        Node* pNode = new Node{nullptr, nullptr, v};
        pNode->prev = pAfter;
        pNode->next = pAfter != nullptr ? pAfter->next : m_pHead;
        if (pNode->next != nullptr) {
            pNode->next->prev = pNode;
        } else {
            m_pTail = pNode;
        }
        if (pAfter != nullptr) {
            pAfter->next = pNode;
        } else {
            m_pHead = pNode;
        }
        ++m_nCount;
        m_nCursorIndex = -1;
        return pNode;
    }
    Node* append(const T& v) {
        ORV_TRACE("List::append");
        return insertAfter(m_pTail, v);
    }
    Node* prepend(const T& v) {
        ORV_TRACE("List::prepend");
        return insertAfter(nullptr, v);
    }
    // The same as prepend: element 0 is the top of a stack.
    Node* push(const T& v) {
        ORV_TRACE("List::push");
        return insertAfter(nullptr, v);
    }
    // Inserts v so that it becomes element i; i may be count (append), not more.
    Node* insertAt(int i, const T& v) {
        ORV_TRACE("List::insertAt");
        if (i == 0) {
            return insertAfter(nullptr, v);
        }
        return insertAfter(findNode(i - 1), v);
    }
    // Appends copies of the other's elements in order; the count is taken first, so appending
    // a list to itself doubles it.
    void appendAll(const List& other) {
        ORV_TRACE("List::appendAll");
        int nCount = other.m_nCount;
        const Node* pNode = other.m_pHead;
        for (int i = 0; i < nCount; ++i) {
            const Node* pNext = pNode->next;
            append(pNode->value);
            pNode = pNext;
        }
    }
    // Puts copies of the other's elements, in their order, before this list's elements.
    void prependAll(const List& other) {
        ORV_TRACE("List::prependAll");
        int nCount = other.m_nCount;
        const Node* pNode = other.m_pTail;
        for (int i = 0; i < nCount; ++i) {
            const Node* pPrev = pNode->prev;
            prepend(pNode->value);
            pNode = pPrev;
        }
    }

    // ---- Removal ----

    // Unlinks and frees pNode (a node of this list) and returns its element.
    T removeNode(Node* pNode) {
        ORV_TRACE("List::removeNode");
        ORV_ASSERT(pNode != nullptr);
        if (pNode->prev != nullptr) {
            pNode->prev->next = pNode->next;
        } else {
            m_pHead = pNode->next;
        }
        if (pNode->next != nullptr) {
            pNode->next->prev = pNode->prev;
        } else {
            m_pTail = pNode->prev;
        }
        if (pNode == m_pIterNode) {
            m_pIterNode = pNode->next;
        }
        --m_nCount;
        m_nCursorIndex = -1;
        T value(std::move(pNode->value));
        // Poison the links so that a stale pointer to the freed node fails loudly.
        pNode->prev = reinterpret_cast<Node*>(static_cast<std::uintptr_t>(0xDEADBEEFu));
        pNode->next = reinterpret_cast<Node*>(static_cast<std::uintptr_t>(0xBEEFDEADu));
        delete pNode;
        return value;
    }
    T removeAt(int i) {
        ORV_TRACE("List::removeAt");
        return removeNode(findNode(i));
    }
    // Removes and returns the first element; the list must not be empty.
    T removeFirst() {
        ORV_TRACE("List::removeFirst");
        ORV_ASSERT(!isEmpty());
        return removeNode(m_pHead);
    }
    // Frees every node; SmartPtr elements release their objects, raw pointers are left alone.
    void clear() {
        ORV_TRACE("List::clear");
        freeNodes(detachNodes());
    }
    // Like clear, but for a list of raw pointers deletes each pointed-to object first, from
    // head to tail.
    void clearAndDelete() {
        ORV_TRACE("List::clearAndDelete");
        static_assert(std::is_pointer<T>::value && !std::is_void<std::remove_pointer_t<T>>::value,
                      "clearAndDelete needs a list of pointers to objects");
        Node* pChain = detachNodes();
        for (Node* pNode = pChain; pNode != nullptr; pNode = pNode->next) {
            delete pNode->value;
            pNode->value = nullptr;
        }
        freeNodes(pChain);
    }

    // ---- Reordering ----

    // Sorts the nodes in place (bottom-up merge sort; no element is copied into the list).
    // fnCompare(a, b, nUserData) returns true when a may stay before b; with a strict
    // less-than, equal elements from two runs are taken from the right run first.
    template <class Compare>
    void sort(Compare fnCompare, std::intptr_t nUserData) {
        ORV_TRACE("List::sort");
        if (m_pHead == nullptr) {
            return;
        }
        for (int nRun = 1;; nRun *= 2) {
            Node* p = m_pHead;
            m_pHead = nullptr;
            m_pTail = nullptr;
            int nMerges = 0;
            while (p != nullptr) {
                ++nMerges;
                Node* q = p;
                int nLeft = 0;
                while (nLeft < nRun && q != nullptr) {
                    ++nLeft;
                    q = q->next;
                }
                int nRight = nRun;
                while (nLeft > 0 || (nRight > 0 && q != nullptr)) {
                    Node* pTaken;
                    if (nLeft == 0) {
                        pTaken = q;
                        q = q->next;
                        --nRight;
                    } else if (nRight == 0 || q == nullptr || fnCompare(p->value, q->value, nUserData)) {
                        pTaken = p;
                        p = p->next;
                        --nLeft;
                    } else {
                        pTaken = q;
                        q = q->next;
                        --nRight;
                    }
                    pTaken->prev = m_pTail;
                    if (m_pTail != nullptr) {
                        m_pTail->next = pTaken;
                    } else {
                        m_pHead = pTaken;
                    }
                    m_pTail = pTaken;
                }
                p = q;
            }
            m_pTail->next = nullptr;
            if (nMerges <= 1) {
                break;
            }
        }
        m_nCursorIndex = -1;
    }
    // Sorts by the element type's < (signed order for integers, byte order for String).
    void sort() { sort(&List::defaultCompare, 0); }
    static bool defaultCompare(const T& a, const T& b, std::intptr_t) { return a < b; }

    void reverse() {
        ORV_TRACE("List::reverse");
        for (Node* pNode = m_pHead; pNode != nullptr; pNode = pNode->prev) {
            std::swap(pNode->next, pNode->prev);
        }
        std::swap(m_pHead, m_pTail);
        m_nCursorIndex = -1;
    }

    // ---- Lists of String ----

    // Element 0, then separator and element for each further one; "" for an empty list.
    template <class U = T>
    U join(const char* pSeparator) const {
        ORV_TRACE("List::join");
        U sResult;
        for (const Node* pNode = m_pHead; pNode != nullptr; pNode = pNode->next) {
            if (pNode != m_pHead) {
                sResult += pSeparator;
            }
            sResult += pNode->value.c_str();
        }
        return sResult;
    }

    // ---- Iteration cursor ----
    // A walk that survives removing the node it stands on (the hash table's removal uses it):
    // removeNode of the cursor's node leaves the cursor on that node's successor.

    Node* iterFirst() {
        m_pIterNode = m_pHead;
        m_nIterIndex = m_pHead != nullptr ? 0 : -1;
        return m_pIterNode;
    }
    Node* iterNext() {
        if (m_pIterNode != nullptr) {
            m_pIterNode = m_pIterNode->next;
            ++m_nIterIndex;
        }
        return m_pIterNode;
    }
    Node* getIterNode() const { return m_pIterNode; }
    int getIterIndex() const { return m_nIterIndex; }

    // ---- Persisted form in the object stream ----
    // The tag 0x14 (type 4, version 1), the count as a variable-length integer, then each
    // element in its type's form (writeValue / readValue in orv2/stream.h: a bool as 1 or 0, a
    // String tagged, a pointer as an object reference).

    void persistTo(ObjectStreamer& os) const {
        ORV_TRACE("List::persistTo");
        os.writeByte(0x14);
        os.writeVarInt(m_nCount);
        for (const Node* pNode = m_pHead; pNode != nullptr; pNode = pNode->next) {
            writeValue(os, pNode->value);
        }
    }
    // Empties the list, then reads the current form or the older one (0x01 't' 's' 'L' and an
    // int32 count in the stream's byte order). Throws BadStreamFormatException on a bad tag, an
    // unknown version, a negative count and data that ends before the last element; elements
    // read before such an error stay.
    void persistFrom(ObjectStreamer& os) {
        ORV_TRACE("List::persistFrom");
        clear();
        unsigned char nTag = 0;
        os.readByte(nTag);
        int nCount = 0;
        if (nTag == 0x01) {
            unsigned char pCode[3];
            for (unsigned char& c : pCode) {
                os.readByte(c);
            }
            if (pCode[0] != 't' || pCode[1] != 's' || pCode[2] != 'L') {
                ORV_THROW(BadStreamFormatException, "List::persistFrom : bad stream format\n");
            }
            os.readInt(nCount);
        } else {
            if ((nTag & 0x0F) != 4) {
                ORV_THROW(BadStreamFormatException, "List::persistFrom : bad stream format\n");
            }
            if ((nTag >> 4) != 1) {
                ORV_THROW(BadStreamFormatException, "List::persistFrom : unknown format version\n");
            }
            nCount = os.readVarInt();
        }
        if (nCount < 0) {
            ORV_THROW(BadStreamFormatException, "List::persistFrom : bad element count\n");
        }
        // Every element takes at least one byte, so a damaged count ends with the data.
        for (int i = 0; i < nCount; ++i) {
            T value{};
            readValue(os, value);
            append(value);
        }
    }

protected:
    // The node at index i through the cursor cache; throws the index error.
    Node* findNode(int i) const {
        if (i < 0 || i >= m_nCount) {
            throwListIndexError(i, m_nCount);
        }
        Node* pNode;
        int nSteps;
        if (m_nCursorIndex == -1 || i < m_nCursorIndex) {
            pNode = m_pHead;
            nSteps = i;
        } else {
            pNode = m_pCursorNode;
            nSteps = i - m_nCursorIndex;
        }
        for (; nSteps > 0; --nSteps) {
            pNode = pNode->next;
        }
        m_pCursorNode = pNode;
        m_nCursorIndex = i;
        return pNode;
    }
    // Empties the list and returns its former head chain (null-terminated).
    Node* detachNodes() {
        Node* pChain = m_pHead;
        m_pHead = nullptr;
        m_pTail = nullptr;
        m_nCount = 0;
        m_pIterNode = nullptr;
        m_nCursorIndex = -1;
        return pChain;
    }
    // Frees a chain that is no longer linked into the list, so that element destructors that
    // reach back into the list find it empty rather than half freed.
    static void freeNodes(Node* pNode) {
        while (pNode != nullptr) {
            Node* pNext = pNode->next;
            delete pNode;
            pNode = pNext;
        }
    }
    void takeNodes(List& other) {
        m_pHead = other.m_pHead;
        m_pTail = other.m_pTail;
        m_nCount = other.m_nCount;
        other.m_pHead = nullptr;
        other.m_pTail = nullptr;
        other.m_nCount = 0;
        other.m_pIterNode = nullptr;
        other.m_nCursorIndex = -1;
        m_pIterNode = nullptr;
        m_nCursorIndex = -1;
    }

    Node* m_pHead;               // first node, null when empty
    Node* m_pTail;               // last node, null when empty
    int m_nCount;                // number of elements
    Node* m_pIterNode;           // iteration cursor's node
    int m_nIterIndex;            // iteration cursor's index, -1 before a walk
    mutable Node* m_pCursorNode; // node last reached by an indexed access
    mutable int m_nCursorIndex;  // its index; -1 when the cache is empty
};

} // namespace ORV
