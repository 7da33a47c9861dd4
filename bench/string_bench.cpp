// String's text operations beside the std::string code one would write for the same work:
// formatting, replacing every occurrence, splitting into words, lower-casing, counting UTF-8
// characters and taking character substrings. Appending is measured with the containers.
#include "orv2/list_impl.h"
#include "orv2/str.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// A line of mixed ASCII and multi-byte UTF-8 words, repeated to the asked length in bytes.
std::string sampleText(int nBytes) {
    // The literals are split after the hex escapes because an escape swallows every hex digit that
    // follows: the "e" of "er" or the "12" would otherwise become part of it.
    static const char* const words[] = {"coffee",
                                        "b\xC3\xA9"
                                        "er",
                                        "mug",
                                        "\xE2\x82\xAC"
                                        "12",
                                        "wash",
                                        "tip"};
    std::string s;
    // One round of the six words with their spaces is 32 bytes, so the lengths used here, 256 and
    // 4096, are met exactly with 8 and 128 rounds. Other lengths can run over by up to 6 bytes, as
    // words are never cut.
    for (int i = 0; static_cast<int>(s.size()) < nBytes; ++i) {
        s += words[i % 6];
        s += ' ';
    }
    return s;
}

void BM_String_Format(benchmark::State& state) {
    for (auto _ : state) {
        ORV::String s = ORV::String::format("%s %d of %d at %.2f", "level", 3, 12, 0.75);
        benchmark::DoNotOptimize(s.c_str());
    }
}

// The buffer is reused across iterations, but a std::string is built from it each time, so that
// this side also ends with a string object of its own.
void BM_StdString_Format(benchmark::State& state) {
    char aBuf[4096];
    for (auto _ : state) {
        std::snprintf(aBuf, sizeof(aBuf), "%s %d of %d at %.2f", "level", 3, 12, 0.75);
        std::string s(aBuf);
        benchmark::DoNotOptimize(s.data());
    }
}

// The replacement is longer than the match, so the result grows: 256 bytes hold 8 matches and
// become 272.
void BM_String_ReplaceAll(benchmark::State& state) {
    ORV::String s(sampleText(static_cast<int>(state.range(0))).c_str());
    for (auto _ : state) {
        ORV::String r = s.replaceAll("mug", "glass");
        benchmark::DoNotOptimize(r.c_str());
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_StdString_ReplaceAll(benchmark::State& state) {
    std::string s = sampleText(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::string r;
        size_t nFrom = 0;
        // nFrom is the end of the last match. The first "mug" starts at byte 13, so bytes 0 to 12
        // are copied, "glass" is added and the search resumes at 16. The 3 is the length of "mug"
        // and must change with it.
        for (size_t i = s.find("mug"); i != std::string::npos; i = s.find("mug", nFrom)) {
            r.append(s, nFrom, i - nFrom);
            r += "glass";
            nFrom = i + 3;
        }
        // Copies what follows the last match, or the whole text if there was none.
        r.append(s, nFrom, std::string::npos);
        benchmark::DoNotOptimize(r.data());
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_String_Split(benchmark::State& state) {
    ORV::String s(sampleText(static_cast<int>(state.range(0))).c_str());
    for (auto _ : state) {
        ORV::List<ORV::String> l = s.split(" ");
        benchmark::DoNotOptimize(l.getLength());
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_StdString_Split(benchmark::State& state) {
    std::string s = sampleText(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::vector<std::string> v;
        size_t i = 0;
        while (i < s.size()) {
            size_t nEnd = s.find(' ', i);
            // A last word without a space behind it runs to the end of the text.
            if (nEnd == std::string::npos) {
                nEnd = s.size();
            }
            // Skips the empty pieces that leading or doubled spaces would give. The space ending
            // the sample yields none either, since i then equals the size and the loop stops.
            if (nEnd > i) {
                v.emplace_back(s, i, nEnd - i);
            }
            i = nEnd + 1;
        }
        benchmark::DoNotOptimize(v.size());
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_String_ToLower(benchmark::State& state) {
    ORV::String s(sampleText(static_cast<int>(state.range(0))).c_str());
    for (auto _ : state) {
        ORV::String r = s.toLower();
        benchmark::DoNotOptimize(r.c_str());
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_StdString_ToLower(benchmark::State& state) {
    std::string s = sampleText(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::string r = s;
        for (char& c : r) {
            // Only ASCII capitals change. Bytes of multi-byte characters lie outside this range
            // and pass through intact. The sample has no capitals, so what is timed is the copy
            // and the scan.
            if (c >= 'A' && c <= 'Z') {
                c = static_cast<char>(c - 'A' + 'a');
            }
        }
        benchmark::DoNotOptimize(r.data());
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

// Both calls are timed together because the slice's arguments depend on the count: 256 bytes of
// sample hold 232 characters, giving utf8Mid(58, 116).
void BM_String_Utf8LengthAndMid(benchmark::State& state) {
    ORV::String s(sampleText(static_cast<int>(state.range(0))).c_str());
    for (auto _ : state) {
        int n = s.utf8Length();
        ORV::String r = s.utf8Mid(n / 4, n / 2);
        benchmark::DoNotOptimize(r.c_str());
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

// The same character count and middle slice done over std::string by hand.
void BM_StdString_Utf8LengthAndMid(benchmark::State& state) {
    std::string s = sampleText(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::vector<size_t> starts;
        for (size_t i = 0; i < s.size(); ++i) {
            // UTF-8 continuation bytes have the top bits 10, so any other byte starts a character:
            // 0xC3 masks to 0xC0 and is recorded, 0xA9 masks to 0x80 and is not.
            if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
                starts.push_back(i);
            }
        }
        size_t n = starts.size();
        // The slice includes character n / 2, so it ends where the next one starts, or at the end
        // of the text if there is none. For 232 characters it covers 58 to 116. The text must not
        // be empty, as starts[n / 4] needs an element.
        size_t nEnd = n / 2 + 1 < n ? starts[n / 2 + 1] : s.size();
        std::string r = s.substr(starts[n / 4], nEnd - starts[n / 4]);
        benchmark::DoNotOptimize(r.data());
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

} // namespace

// Each String benchmark is registered just before its std::string counterpart, so the pairs stand
// together in the output. The formatting pair takes no Arg because it never reads state.range(0).
BENCHMARK(BM_String_Format);
BENCHMARK(BM_StdString_Format);
BENCHMARK(BM_String_ReplaceAll)->Arg(256)->Arg(4096);
BENCHMARK(BM_StdString_ReplaceAll)->Arg(256)->Arg(4096);
BENCHMARK(BM_String_Split)->Arg(256)->Arg(4096);
BENCHMARK(BM_StdString_Split)->Arg(256)->Arg(4096);
BENCHMARK(BM_String_ToLower)->Arg(256)->Arg(4096);
BENCHMARK(BM_StdString_ToLower)->Arg(256)->Arg(4096);
BENCHMARK(BM_String_Utf8LengthAndMid)->Arg(256)->Arg(4096);
BENCHMARK(BM_StdString_Utf8LengthAndMid)->Arg(256)->Arg(4096);

BENCHMARK_MAIN();
