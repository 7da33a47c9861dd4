/*
 * Exercises the doubly linked List and its index access, cursor cache, iteration, ownership,
 * sorting and text joining. Most results go through contents(), which walks the nodes and checks
 * the links both ways, both ends and the count, so damage to the structure shows up even where the
 * values look right. Indexed reads remember the last node they reached, and changes to the links
 * must drop that memory. Iteration keeps a separate current node, which lets a loop remove
 * elements as it goes.
 */
#include "orv2/list_impl.h"

#include "orv2/str.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

using namespace ORV;

namespace {

// The elements from head to tail, after checking the links both ways, head, tail and count.
template <class T>
std::vector<T> contents(const List<T>& l) {
    std::vector<T> forward;
    // Trails one node behind the walk and so ends on the tail. For an empty list it stays null,
    // which the tail must then be as well.
    const ListNode<T>* pPrev = nullptr;
    for (const ListNode<T>* p = l.getHeadNode(); p != nullptr; p = p->next) {
        EXPECT_EQ(p->prev, pPrev);
        forward.push_back(p->value);
        pPrev = p;
    }
    EXPECT_EQ(l.getTailNode(), pPrev);
    EXPECT_EQ(static_cast<int>(forward.size()), l.getLength());
    EXPECT_EQ(l.isEmpty(), forward.empty());
    return forward;
}

List<int> makeList(const std::vector<int>& values) {
    List<int> l;
    for (int n : values) {
        l.append(n);
    }
    return l;
}

std::vector<std::string> texts(const List<String>& l) {
    std::vector<std::string> result;
    for (const String& s : contents(l)) {
        result.emplace_back(s.c_str());
    }
    return result;
}

// Expects a FatalErrorException with exactly sMessage from fn.
template <class Fn>
void expectIndexError(Fn fn, const std::string& sMessage) {
    // An exception of another type is not caught here and fails the test by escaping.
    try {
        fn();
        ADD_FAILURE() << "no exception, expected: " << sMessage;
    } catch (const FatalErrorException& e) {
        EXPECT_EQ(std::string(e.getMessage()), sMessage);
    }
}

// Counts deletions of objects held by raw pointer; the counter belongs to the test and must
// outlive them.
struct Counted {
    explicit Counted(int* pDeleted) : m_pDeleted(pDeleted) {}
    virtual ~Counted() { ++*m_pDeleted; }
    int* m_pDeleted;
};

// The reference-counted counterpart, deleted when its last SmartPtr goes.
struct Shared : RefCountedObject {
    explicit Shared(int* pDeleted) : m_pDeleted(pDeleted) {}
    ~Shared() override { ++*m_pDeleted; }
    int* m_pDeleted;
};

// Opens the cursor cache to the test so that a stale entry can show which path a read takes.
struct CursorProbe : List<int> {
    int cursorIndex() const { return m_nCursorIndex; }
    // Changes the index but leaves the cached node as it is, so the two disagree on purpose.
    void setCursorIndex(int i) { m_nCursorIndex = i; }
};

} // namespace

TEST(List, BadIndexThrowsAndLeavesTheListAlone) {
    List<int> l = makeList({10, 20, 30});
    const std::string sOut3 = "List index out of range : 3 (have 3)";
    const std::string sOutNeg = "List index out of range : -1 (have 3)";
    expectIndexError([&] { l.getNode(3); }, sOut3);
    expectIndexError([&] { l.getNode(-1); }, sOutNeg);
    expectIndexError([&] { l.get(3); }, sOut3);
    // The index operator has the same check as get, also for negative values.
    expectIndexError([&] { l[-1]; }, sOutNeg);
    expectIndexError([&] { l.getNodeAt(3); }, sOut3);
    expectIndexError([&] { l.set(3, 1); }, sOut3);
    expectIndexError([&] { l.removeAt(3); }, sOut3);
    // Inserting at count + 1 fails on the node before it, which is index count.
    expectIndexError([&] { l.insertAt(4, 1); }, sOut3);
    // None of the failed calls may have changed a value, a link or the count.
    EXPECT_EQ(contents(l), (std::vector<int>{10, 20, 30}));

    List<int> empty;
    // With no elements even index 0 is out of range.
    for (int i : {-1, 0, 1}) {
        expectIndexError([&] { empty.get(i); },
                         "List index out of range : " + std::to_string(i) + " (have 0)");
    }
}

TEST(List, EmptyEndsAreAssertions) {
    List<int> l;
    // Reading or removing at the ends of an empty list raises a different exception type from a
    // bad index, so handlers for one do not see the other.
    EXPECT_THROW(l.getFirst(), AssertFailException);
    EXPECT_THROW(l.getLast(), AssertFailException);
    EXPECT_THROW(l.removeFirst(), AssertFailException);
}

TEST(List, CursorCacheWalksForwardFromTheLastRead) {
    CursorProbe l;
    for (int i = 0; i < 10; ++i) {
        l.append(i * 100);
    }
    EXPECT_EQ(l.cursorIndex(), -1);
    EXPECT_EQ(l.get(5), 500);
    EXPECT_EQ(l.cursorIndex(), 5);
    // Make the cache lie by one: a read that starts from the cached node now lands one further,
    // while a read that starts from the head is exact.
    l.setCursorIndex(4);
    // The cached node is really index 5 but claims to be 4. Reaching 7 takes three steps from it
    // and ends on index 8, hence 800.
    EXPECT_EQ(l.get(7), 800); // 3 steps from the cached node (index 5)
    EXPECT_EQ(l.cursorIndex(), 7);
    // Index 3 lies before the cached 7, and the walk restarts at the head, where the false index
    // has no effect.
    EXPECT_EQ(l.get(3), 300); // backwards: from the head
    EXPECT_EQ(l.cursorIndex(), 3);
    // The cached node is index 3 and now claims to be 2. If the append left the cache in place,
    // the read of index 4 below would give 500.
    l.setCursorIndex(2);
    l.append(1000); // every link change empties the cache
    EXPECT_EQ(l.cursorIndex(), -1);
    EXPECT_EQ(l.get(4), 400);
}

TEST(List, Insertion) {
    List<int> l;
    l.insertAt(0, 5);
    EXPECT_EQ(contents(l), (std::vector<int>{5}));
    l.insertAt(1, 7); // at count: appends
    // Inserts before the element now at index 1, so 6 goes between 5 and 7.
    l.insertAt(1, 6);
    l.insertAt(0, 4);
    l.prepend(3);
    // push adds at the front, like prepend, and not at the end.
    l.push(2);
    l.append(8);
    EXPECT_EQ(contents(l), (std::vector<int>{2, 3, 4, 5, 6, 7, 8}));
    // Node 6 is the tail, so the insertion has to move the tail on to the new node.
    l.insertAfter(l.getNode(6), 9);
    // A null node stands for the place before the head.
    l.insertAfter(nullptr, 1);
    EXPECT_EQ(contents(l), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(l.getFirst(), 1);
    EXPECT_EQ(l.getLast(), 9);
    l.set(4, 50);
    l[5] = 60;
    EXPECT_EQ(l.get(4), 50);
    EXPECT_EQ(l.get(5), 60);
}

TEST(List, AppendAllAndPrependAllKeepOrderAlsoFromThemselves) {
    List<int> l = makeList({1, 2});
    List<int> other = makeList({7, 8, 9});
    l.appendAll(other);
    EXPECT_EQ(contents(l), (std::vector<int>{1, 2, 7, 8, 9}));
    // The added elements keep their own order; prepending them one after another would give 6, 5.
    l.prependAll(makeList({5, 6}));
    EXPECT_EQ(contents(l), (std::vector<int>{5, 6, 1, 2, 7, 8, 9}));

    List<int> self = makeList({1, 2, 3});
    // The source grows while it is being copied. A walk that ran until the end of the list would
    // keep meeting its own additions and not finish.
    self.appendAll(self);
    EXPECT_EQ(contents(self), (std::vector<int>{1, 2, 3, 1, 2, 3}));
    List<int> selfFront = makeList({1, 2, 3});
    selfFront.prependAll(selfFront);
    EXPECT_EQ(contents(selfFront), (std::vector<int>{1, 2, 3, 1, 2, 3}));
}

TEST(List, CopyAndAssignment) {
    List<String> l(String("x"), String("y"), String("z"));
    List<String> copy(l);
    // Appending to the copy must leave the source at three elements, so the nodes cannot be
    // shared.
    copy.append("w");
    EXPECT_EQ(texts(l), (std::vector<std::string>{"x", "y", "z"}));
    EXPECT_EQ(texts(copy), (std::vector<std::string>{"x", "y", "z", "w"}));

    copy = l;
    EXPECT_EQ(texts(copy), (std::vector<std::string>{"x", "y", "z"}));
    List<String>& alias = copy;
    // An assignment that cleared its target before copying would lose the elements here.
    copy = alias; // self-assignment keeps the elements
    EXPECT_EQ(texts(copy), (std::vector<std::string>{"x", "y", "z"}));

    List<String> moved(std::move(copy));
    EXPECT_EQ(texts(moved), (std::vector<std::string>{"x", "y", "z"}));
    // The moved-from list must be empty with consistent links, which contents() checks.
    EXPECT_TRUE(contents(copy).empty());

    EXPECT_EQ(texts(List<String>(String("one"))), (std::vector<std::string>{"one"}));
    EXPECT_EQ(texts(List<String>("a", "b", "c", "d")), (std::vector<std::string>{"a", "b", "c", "d"}));
}

TEST(List, IndexOf) {
    List<String> l("a", "b", "a");
    // "a" is stored twice and the first position is returned.
    EXPECT_EQ(l.indexOf("a"), 0);
    EXPECT_EQ(l.indexOf("b"), 1);
    EXPECT_EQ(l.indexOf("c"), -1);
    EXPECT_EQ(List<int>().indexOf(0), -1);

    int nDeleted = 0;
    SmartPtr<Shared> p1(new Shared(&nDeleted));
    SmartPtr<Shared> p2(new Shared(&nDeleted));
    List<SmartPtr<Shared>> ls;
    ls.append(p1);
    ls.append(p2);
    EXPECT_EQ(ls.indexOf(p2), 1); // identity of the held object
    EXPECT_EQ(ls.indexOf(SmartPtr<Shared>()), -1);
}

TEST(List, Removal) {
    List<int> l = makeList({1, 2, 3, 4});
    EXPECT_EQ(l.removeNode(l.getNode(1)), 2);
    // Index 2 refers to the list after the first removal, 1, 3, 4, so it is the value 4 that goes.
    EXPECT_EQ(l.removeAt(2), 4);
    EXPECT_EQ(l.removeFirst(), 1);
    EXPECT_EQ(contents(l), (std::vector<int>{3}));
    // Removing the last remaining element has to reset both head and tail.
    EXPECT_EQ(l.removeNode(l.getNode(0)), 3);
    EXPECT_EQ(l.getHeadNode(), nullptr);
    EXPECT_EQ(l.getTailNode(), nullptr);
    EXPECT_TRUE(contents(l).empty());
}

TEST(List, RemovingTheIterationNodeMovesTheWalkOn) {
    List<int> l = makeList({1, 2, 3, 4, 5, 6});
    std::vector<int> visited;
    // There is no step in the loop header, because how to move on depends on whether the current
    // element was removed.
    for (ListNode<int>* p = l.iterFirst(); p != nullptr;) {
        visited.push_back(p->value);
        if (p->value % 2 == 0) {
            l.removeNode(p);
            // p is no longer part of the list here. The removal has already moved the iteration
            // node to the follower, so calling iterNext as well would skip an element. After 6,
            // the tail, it is null and the loop ends.
            p = l.getIterNode();
        } else {
            p = l.iterNext();
        }
    }
    EXPECT_EQ(visited, (std::vector<int>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(contents(l), (std::vector<int>{1, 3, 5}));
}

TEST(List, OwnershipOfElements) {
    int nDeleted = 0;
    Counted* pA = new Counted(&nDeleted);
    Counted* pB = new Counted(&nDeleted);
    {
        List<Counted*> l;
        l.append(pA);
        l.append(pB);
        l.clear(); // raw pointers are not owned
        EXPECT_EQ(nDeleted, 0);
        // Added again so that the list's destructor is tested with elements in it, not just
        // clear().
        l.append(pA);
        l.append(pB);
    }
    EXPECT_EQ(nDeleted, 0);
    List<Counted*> owner;
    owner.append(pA);
    owner.append(pB);
    // Deletes the pointed objects too, so pA and pB must not be used after this.
    owner.clearAndDelete();
    EXPECT_EQ(nDeleted, 2);
    EXPECT_TRUE(owner.isEmpty());

    int nShared = 0;
    SmartPtr<Shared> kept(new Shared(&nShared));
    {
        List<SmartPtr<Shared>> ls;
        ls.append(kept);
        // The list holds the one reference to this object, whereas the other is also held by kept.
        ls.append(new Shared(&nShared));
        EXPECT_EQ(kept->getRefCount(), 2);
    }
    EXPECT_EQ(nShared, 1); // the list's only holder went with it
    EXPECT_EQ(kept->getRefCount(), 1);
}

TEST(List, SortMatchesAnOrderedCopyForEveryLength) {
    // The fixed seed makes a failure repeatable.
    std::mt19937 rng(7);
    // Includes the empty list, a single element and lengths just around 8 and 16, where runs that
    // double in size leave an uneven rest.
    for (int n : {0, 1, 2, 3, 4, 5, 7, 8, 9, 16, 17, 100}) {
        std::vector<int> values(n);
        for (int& v : values) {
            // The 20 possible values from -10 to 9 make duplicates certain at length 100.
            v = static_cast<int>(rng() % 20) - 10;
        }
        List<int> l = makeList(values);
        l.sort();
        std::sort(values.begin(), values.end());
        EXPECT_EQ(contents(l), values) << "length " << n;
        if (n > 0) {
            EXPECT_EQ(l.get(n - 1), values.back());
        }
    }
    List<String> ls("b", "B", "a");
    ls.append("\xE9");
    ls.append("ab");
    ls.sort(); // byte order, high bytes after ASCII
    EXPECT_EQ(texts(ls), (std::vector<std::string>{"B", "a", "ab", "b", "\xE9"}));
}

namespace {

// The tag takes no part in the ordering, so it shows where elements with equal keys ended up.
struct Tagged {
    int nKey;
    char cTag;
    bool operator==(const Tagged& o) const { return nKey == o.nKey && cTag == o.cTag; }
};

bool keyLess(Tagged a, Tagged b, std::intptr_t) {
    return a.nKey < b.nKey;
}

bool keyLessOrEqual(Tagged a, Tagged b, std::intptr_t) {
    return a.nKey <= b.nKey;
}

// Sorts by descending key when the user data points to true; counts its calls.
struct SortContext {
    bool bDescending;
    int nCalls;
};
bool byContext(const int& a, const int& b, std::intptr_t nData) {
    // The integer carries a pointer to the context, which has to stay alive until the sort
    // returns.
    SortContext* pContext = reinterpret_cast<SortContext*>(nData);
    ++pContext->nCalls;
    return pContext->bDescending ? a > b : a < b;
}

std::string tags(const List<Tagged>& l) {
    std::string s;
    for (const Tagged& t : contents(l)) {
        s += t.cTag;
    }
    return s;
}

} // namespace

TEST(List, SortTakesTheRightRunOnTies) {
    struct Case {
        std::vector<Tagged> input;
        const char* pStrict;    // order with a < comparison
        const char* pNonStrict; // order with a <= comparison
    };
    // The left element is taken only if the comparison says it goes first. With < a tie is false
    // and the right one wins, so equal elements end up reversed; with <= they keep their order. In
    // the second case x and a merge to "ax", then b ties with a and goes ahead of it, giving
    // "bax".
    const Case cases[] = {
        {{{1, 'a'}, {1, 'b'}}, "ba", "ab"},
        {{{2, 'x'}, {1, 'a'}, {1, 'b'}}, "bax", "abx"},
        {{{1, 'a'}, {1, 'b'}, {1, 'c'}, {1, 'd'}}, "dcba", "abcd"},
    };
    for (const Case& c : cases) {
        List<Tagged> strict;
        List<Tagged> nonStrict;
        for (const Tagged& t : c.input) {
            strict.append(t);
            nonStrict.append(t);
        }
        strict.sort(keyLess, 0);
        nonStrict.sort(keyLessOrEqual, 0);
        EXPECT_EQ(tags(strict), c.pStrict);
        EXPECT_EQ(tags(nonStrict), c.pNonStrict);
    }
}

TEST(List, SortPassesThePointerSizedUserData) {
    SortContext context{true, 0};
    List<int> l = makeList({3, 1, 2});
    // The context asks for descending order, so a result of 3, 2, 1 proves that the pointer
    // arrived intact.
    l.sort(byContext, reinterpret_cast<std::intptr_t>(&context));
    EXPECT_EQ(contents(l), (std::vector<int>{3, 2, 1}));
    EXPECT_GT(context.nCalls, 0);

    // Reset so that the count below covers the one-element sort alone.
    context.nCalls = 0;
    List<int> one = makeList({4});
    one.sort(byContext, reinterpret_cast<std::intptr_t>(&context));
    EXPECT_EQ(context.nCalls, 0); // a run is never compared with an empty one
}

TEST(List, Reverse) {
    List<String> l("a", "b", "c");
    // Fills the cursor cache at index 2, so that the reversal does not start from an empty one.
    l.get(2);
    l.reverse();
    EXPECT_EQ(texts(l), (std::vector<std::string>{"c", "b", "a"}));
    EXPECT_EQ(l.get(0), "c");
    List<int> empty;
    empty.reverse();
    EXPECT_TRUE(contents(empty).empty());
}

TEST(List, Join) {
    struct Case {
        std::vector<const char*> parts;
        const char* pSeparator;
        const char* pExpected;
    };
    // Separators stand only between elements. An empty element still counts, so "a", "" and "c"
    // give two slashes in a row, and a single element gets none.
    const Case cases[] = {
        {{}, ", ", ""},         {{"x"}, ", ", "x"}, {{"x", "y"}, "--", "x--y"}, {{"a", "", "c"}, "/", "a//c"},
        {{"a", "b"}, "", "ab"},
    };
    for (const Case& c : cases) {
        List<String> l;
        for (const char* p : c.parts) {
            l.append(p);
        }
        EXPECT_EQ(std::string(l.join(c.pSeparator).c_str()), c.pExpected);
    }
}
