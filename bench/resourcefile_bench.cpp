// Reading a resource archive's entries with ResourceFile beside plain zlib uncompress of the
// same compressed bytes already in memory, in one run. The archive (about 4.5 MB of text,
// random bytes and pixel-like rows, written by ResourceFileCompiler) is made at start-up in a
// temporary folder and removed at exit.
#include "bench_support.h"
#include "orv2/file.h"
#include "orv2/memstream.h"
#include "orv2/resourcefile.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// What the two loading benchmarks share about one entry: ResourceFile loads it by name, while
// plain zlib gets the compressed bytes and needs the size to allocate its output.
struct BenchEntry {
    std::string sName;
    std::string sCompressed; // the entry's zlib stream as stored in the archive
    int nSize;               // bytes after decompression
};

// The archive made once for every benchmark of the run.
class BenchArchive {
public:
    // The order matters: collect() reads back from disk the archive that write() has just
    // finished.
    BenchArchive() {
        m_sDir = qoxbench::makeTempDir("resourcefile_bench");
        m_sPath = m_sDir + "/bench.dat";
        write();
        collect();
    }
    // rmdir removes only an empty folder, so the archive has to be unlinked first. Another file
    // left in the folder would keep it from being removed.
    ~BenchArchive() {
        unlink(m_sPath.c_str());
        rmdir(m_sDir.c_str());
    }

    const std::string& path() const { return m_sPath; }
    const std::vector<BenchEntry>& entries() const { return m_entries; }
    // Sum of the decompressed sizes. Both loading benchmarks report it as bytes processed, so
    // their throughput figures compare directly.
    long long totalSize() const {
        long long n = 0;
        for (const BenchEntry& e : m_entries) {
            n += e.nSize;
        }
        return n;
    }

private:
    void write() {
        // The fixed seed gives the same archive contents on every run, so timings from different
        // runs stay comparable.
        std::mt19937 gen(12345);
        // The compiler handle is local to write(), so it is released before collect() opens the
        // same path.
        ORV::SmartPtr<ORV::ResourceFileCompiler> pCompiler(
            new ORV::ResourceFileCompiler(ORV::SmartPtr<ORV::Stream>(new ORV::File(m_sPath.c_str(), 2))));
        pCompiler->writeHeader();
        // The stream lives on the stack for this one call, so addResource has to be done with it
        // when it returns.
        auto add = [&](const std::string& sName, const std::string& sData) {
            ORV::MemStream data(sData.data(), static_cast<int>(sData.size()));
            pCompiler->addResource(&data, sName.c_str());
        };
        for (int i = 0; i < 40; ++i) {
            std::string s;
            for (int nLine = 0; s.size() < 30000; ++nLine) {
                s += "customer " + std::to_string(gen() % 100) + " orders " +
                     (nLine % 3 ? "beer" : "coffee") + "\tpatience " + std::to_string(gen() % 50) + ".5\r\n";
            }
            add("tables/text" + std::to_string(i) + ".txt", s);
        }
        // Random bytes hardly compress, so these entries cover the case where the stored stream is
        // about as long as the data.
        for (int i = 0; i < 10; ++i) {
            std::string s(100000, '\0');
            for (char& c : s) {
                c = static_cast<char>(gen() & 0xFF);
            }
            add("sounds/noise" + std::to_string(i) + ".ogg", s);
        }
        for (int i = 0; i < 20; ++i) {
            // 160 x 160 RGBA: a gradient over a flat background with a little noise.
            std::string s(160 * 160 * 4, '\0');
            // p steps over whole pixels of four bytes: p = 660 is pixel 165, which gives x = 5, y
            // = 1.
            for (size_t p = 0; p < s.size(); p += 4) {
                int x = static_cast<int>((p / 4) % 160);
                int y = static_cast<int>((p / 4) / 160);
                // A disc of radius 60 around (80, 80), edge excluded: x = 139 on the middle row
                // gives 3481 and is inside, x = 140 gives 3600 and is not.
                bool bInside = (x - 80) * (x - 80) + (y - 80) * (y - 80) < 60 * 60;
                // Inside the disc x is at most 139 and i at most 19, so the sum of 158 fits a byte
                // without wrapping.
                s[p] = static_cast<char>(bInside ? x + i : 200);
                s[p + 1] = static_cast<char>(bInside ? y + (gen() & 3) : 180);
                s[p + 2] = static_cast<char>(bInside ? 90 : 160);
                s[p + 3] = static_cast<char>(bInside ? 255 : 0);
            }
            add("images/sprite" + std::to_string(i) + ".png", s);
        }
        // Has to follow the last add: collect() expects the index behind all the entries' data.
        pCompiler->finish();
    }

    // The compressed bytes of each entry: from its offset to the next entry's, the last one
    // up to the index.
    void collect() {
        std::string sBytes;
        {
            // The inner scope destroys this File before the archive is opened again through
            // ResourceFile.
            ORV::File file(m_sPath.c_str(), 1);
            sBytes.resize(static_cast<size_t>(file.size()));
            file.read(static_cast<int>(sBytes.size()), &sBytes[0]);
        }
        const unsigned char* p = reinterpret_cast<const unsigned char*>(sBytes.data()) + 8;
        // The index offset is stored at byte 8, lowest byte first: 10 27 00 00 in hex gives
        // 0x2710, or 10000. The top byte is widened to unsigned because shifting a value of 128 or
        // more by 24 does not fit an int.
        int nIdxOff = static_cast<int>(p[0] | p[1] << 8 | p[2] << 16 | static_cast<unsigned>(p[3]) << 24);
        ORV::ResourceFile archive(m_sPath.c_str());
        std::unique_ptr<ORV::List<ORV::ResourceFileEntry*>> pEntries(archive.getEntries());
        std::vector<ORV::ResourceFileEntry*> sortedEntries;
        for (int i = 0; i < pEntries->getLength(); ++i) {
            sortedEntries.push_back((*pEntries)[i]);
        }
        // Each entry's end is taken from its successor's start, so the list must ascend by offset.
        // Out of order, nEnd - nStart could turn negative and become a huge length in the cast to
        // size_t.
        std::sort(sortedEntries.begin(), sortedEntries.end(),
                  [](ORV::ResourceFileEntry* a, ORV::ResourceFileEntry* b) {
                      return a->getOffset() < b->getOffset();
                  });
        for (size_t i = 0; i < sortedEntries.size(); ++i) {
            int nStart = sortedEntries[i]->getOffset();
            // With entries at 100 and 250 and the index at 400, both streams come out 150 bytes
            // long.
            int nEnd = i + 1 < sortedEntries.size() ? sortedEntries[i + 1]->getOffset() : nIdxOff;
            m_entries.push_back(
                {sortedEntries[i]->getName().c_str(),
                 sBytes.substr(static_cast<size_t>(nStart), static_cast<size_t>(nEnd - nStart)),
                 sortedEntries[i]->getSize()});
        }
    }

    std::string m_sDir;                // the temporary folder
    std::string m_sPath;               // the archive in it
    std::vector<BenchEntry> m_entries; // every entry in file order
};

// Built on the first call and destroyed at normal exit, which removes the folder. Each benchmark
// calls this before its loop, so making the archive is not timed.
const BenchArchive& archive() {
    static BenchArchive s_archive;
    return s_archive;
}

// Each iteration constructs and destroys a ResourceFile, with one lookup by name in between. Items
// are the archive's entries (40 + 10 + 20 = 70), so the rate is per entry, not per open.
void BM_ResourceFile_Open(benchmark::State& state) {
    const BenchArchive& data = archive();
    for (auto _ : state) {
        ORV::ResourceFile file(data.path().c_str());
        benchmark::DoNotOptimize(file.exists("images/sprite0.png"));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long long>(data.entries().size()));
}

// The archive is opened once outside the loop, so opening it is not part of the time. Each
// resource handle is released before the next load.
void BM_ResourceFile_LoadEveryEntry(benchmark::State& state) {
    const BenchArchive& data = archive();
    ORV::ResourceFile file(data.path().c_str());
    for (auto _ : state) {
        for (const BenchEntry& e : data.entries()) {
            ORV::SmartPtr<ORV::Resource> pRes(file.load(e.sName.c_str()));
            benchmark::DoNotOptimize(pRes->getData());
        }
    }
    state.SetBytesProcessed(state.iterations() * data.totalSize());
}

void BM_ZlibUncompress_EveryEntry(benchmark::State& state) {
    const BenchArchive& data = archive();
    for (auto _ : state) {
        for (const BenchEntry& e : data.entries()) {
            // Plain new[] leaves the buffer unfilled, so no clearing is timed. An empty entry
            // still gets one byte.
            std::unique_ptr<char[]> pOut(new char[static_cast<size_t>(e.nSize > 0 ? e.nSize : 1)]);
            // uncompress reads the buffer's capacity from nOut and writes back the length
            // produced, so it is set anew for each entry.
            uLongf nOut = static_cast<uLongf>(e.nSize);
            int nErr = uncompress(reinterpret_cast<Bytef*>(pOut.get()), &nOut,
                                  reinterpret_cast<const Bytef*>(e.sCompressed.data()),
                                  static_cast<uLong>(e.sCompressed.size()));
            // A stream that unpacks to fewer bytes than the index says counts as a failure too.
            // SkipWithError does not leave the loop by itself, hence the return.
            if (nErr != Z_OK || nOut != static_cast<uLongf>(e.nSize)) {
                state.SkipWithError("uncompress failed");
                return;
            }
            benchmark::DoNotOptimize(pOut.get());
        }
    }
    state.SetBytesProcessed(state.iterations() * data.totalSize());
}

BENCHMARK(BM_ResourceFile_Open);
BENCHMARK(BM_ResourceFile_LoadEveryEntry)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibUncompress_EveryEntry)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
