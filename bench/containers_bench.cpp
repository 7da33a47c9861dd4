// The foundation's String, List and Hash beside std::string, std::list and std::unordered_map,
// doing the same work in one run: appending, walking every element by index (the List idiom,
// which the cursor cache makes linear; std::list walks with its iterator), and looking up
// every key of a filled table (the Hash rehashed to its size, as owners do after bulk fills).
#include "orv2/hash_impl.h"
#include "orv2/list_impl.h"
#include "orv2/str.h"

#include <benchmark/benchmark.h>

#include <list>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// The string is made and destroyed inside the timed loop, so its allocations, growth and release
// are all measured. With 1024 appends of four characters it ends at 4096 characters.
void BM_String_Append(benchmark::State& state) {
    for (auto _ : state) {
        ORV::String s;
        for (int i = 0; i < state.range(0); ++i) {
            s += "word";
        }
        benchmark::DoNotOptimize(s.c_str());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Counterpart of BM_String_Append. Nothing is reserved beforehand, so this string also has to grow
// as it goes.
void BM_StdString_Append(benchmark::State& state) {
    for (auto _ : state) {
        std::string s;
        for (int i = 0; i < state.range(0); ++i) {
            s += "word";
        }
        benchmark::DoNotOptimize(s.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Measures filling an empty list and destroying it again. Reading the length afterwards gives the
// result a use, so the compiler cannot drop the work as dead.
void BM_List_Append(benchmark::State& state) {
    for (auto _ : state) {
        ORV::List<int> l;
        for (int i = 0; i < state.range(0); ++i) {
            l.append(i);
        }
        benchmark::DoNotOptimize(l.getLength());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Counterpart of BM_List_Append, with the same values in the same order and the list's destruction
// also inside the timed loop.
void BM_StdList_Append(benchmark::State& state) {
    for (auto _ : state) {
        std::list<int> l;
        for (int i = 0; i < state.range(0); ++i) {
            l.push_back(i);
        }
        benchmark::DoNotOptimize(l.size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The list is filled once, before timing, so only the walk counts. The index has to rise one by
// one for the cursor cache to help; another access order would measure something else.
void BM_List_IndexedWalk(benchmark::State& state) {
    ORV::List<int> l;
    for (int i = 0; i < state.range(0); ++i) {
        l.append(i);
    }
    for (auto _ : state) {
        long long nSum = 0;
        // The length is asked for at every step, as in an ordinary indexed loop, so that call
        // belongs to the measured cost.
        for (int i = 0; i < l.getLength(); ++i) {
            nSum += l[i];
        }
        benchmark::DoNotOptimize(nSum);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Sums the same values as BM_List_IndexedWalk, so the two times differ only by how the elements
// are reached.
void BM_StdList_Walk(benchmark::State& state) {
    std::list<int> l;
    for (int i = 0; i < state.range(0); ++i) {
        l.push_back(i);
    }
    for (auto _ : state) {
        long long nSum = 0;
        for (int n : l) {
            nSum += n;
        }
        benchmark::DoNotOptimize(nSum);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The keys share a 21-character prefix and differ only in their number, so comparing two keys of
// equal length has to get past the prefix before it finds a difference. Even the shortest, with
// number 0, has 26 characters, more than common std::string implementations keep without a heap
// allocation.
std::vector<std::string> makeKeys(int nCount) {
    std::vector<std::string> keys;
    for (int i = 0; i < nCount; ++i) {
        keys.push_back("resource/images/item_" + std::to_string(i) + ".png");
    }
    return keys;
}

void BM_Hash_StringLookup(benchmark::State& state) {
    std::vector<std::string> keys = makeKeys(static_cast<int>(state.range(0)));
    // The keys are converted to ORV::String before timing; otherwise each lookup would also pay
    // for building its key.
    std::vector<ORV::String> lookups;
    ORV::Hash<ORV::String, int> table;
    for (size_t i = 0; i < keys.size(); ++i) {
        table.set(keys[i].c_str(), static_cast<int>(i));
        lookups.emplace_back(keys[i].c_str());
    }
    // Has to come after the last set and before the timed loop, so that the lookups run on the
    // table in its final shape and the rehash itself is not measured.
    table.rehash();
    for (auto _ : state) {
        long long nSum = 0;
        for (const ORV::String& sKey : lookups) {
            nSum += table.get(sKey);
        }
        benchmark::DoNotOptimize(nSum);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Looks up the same keys as BM_Hash_StringLookup in the same order. There is no explicit rehash
// here, because the map enlarges its bucket array by itself during the fill.
void BM_StdUnorderedMap_StringLookup(benchmark::State& state) {
    std::vector<std::string> keys = makeKeys(static_cast<int>(state.range(0)));
    std::unordered_map<std::string, int> table;
    for (size_t i = 0; i < keys.size(); ++i) {
        table[keys[i]] = static_cast<int>(i);
    }
    for (auto _ : state) {
        long long nSum = 0;
        for (const std::string& sKey : keys) {
            // Unlike the index operator, at never inserts; it would throw on a missing key, and
            // here every key is present.
            nSum += table.at(sKey);
        }
        benchmark::DoNotOptimize(nSum);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The keys are multiples of 7, distinct but not consecutive: entry 3 sits under 21, and with 6000
// entries the last key is 41993. The timed loop computes the same keys again, so the factor has to
// agree in both places.
void BM_Hash_IntLookup(benchmark::State& state) {
    ORV::Hash<int, int> table;
    for (int i = 0; i < state.range(0); ++i) {
        table.set(i * 7, i);
    }
    table.rehash();
    for (auto _ : state) {
        long long nSum = 0;
        for (int i = 0; i < state.range(0); ++i) {
            nSum += table.get(i * 7);
        }
        benchmark::DoNotOptimize(nSum);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Uses the same keys and values as BM_Hash_IntLookup, so with 6000 entries both add up to 17997000
// per pass.
void BM_StdUnorderedMap_IntLookup(benchmark::State& state) {
    std::unordered_map<int, int> table;
    for (int i = 0; i < state.range(0); ++i) {
        table[i * 7] = i;
    }
    for (auto _ : state) {
        long long nSum = 0;
        for (int i = 0; i < state.range(0); ++i) {
            nSum += table.at(i * 7);
        }
        benchmark::DoNotOptimize(nSum);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

} // namespace

// Each pair is registered with the same sizes, one directly after the other; change a size in both
// lines or the results no longer compare.
BENCHMARK(BM_String_Append)->Arg(64)->Arg(1024);
BENCHMARK(BM_StdString_Append)->Arg(64)->Arg(1024);
BENCHMARK(BM_List_Append)->Arg(1024)->Arg(16384);
BENCHMARK(BM_StdList_Append)->Arg(1024)->Arg(16384);
BENCHMARK(BM_List_IndexedWalk)->Arg(1024)->Arg(16384);
BENCHMARK(BM_StdList_Walk)->Arg(1024)->Arg(16384);
BENCHMARK(BM_Hash_StringLookup)->Arg(1000)->Arg(6000);
BENCHMARK(BM_StdUnorderedMap_StringLookup)->Arg(1000)->Arg(6000);
BENCHMARK(BM_Hash_IntLookup)->Arg(1000)->Arg(6000);
BENCHMARK(BM_StdUnorderedMap_IntLookup)->Arg(1000)->Arg(6000);

BENCHMARK_MAIN();
