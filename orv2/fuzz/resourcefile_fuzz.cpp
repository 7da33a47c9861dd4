// Opens arbitrary bytes as a resource archive and loads every entry it lists. The library's
// exceptions are the expected answer to damaged input; anything else (a crash, a sanitizer
// report, a huge allocation, a hang) is a fault. Invariants: an entry loads to the size the
// index gives it, and the entries that load, compiled into a new archive, read back the same.
#include "orv2/error.h"
#include "orv2/memstream.h"
#include "orv2/resourcefile.h"

#include "fuzz_support.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace {

using Entries = std::vector<std::pair<std::string, std::string>>; // name, bytes

// Compiles the entries into an archive in the scratch folder and checks that it lists them
// and that each loads to its bytes.
void checkRoundTrip(const Entries& entries) {
    ORV::SmartPtr<ORV::MemStream> pOut(new ORV::MemStream());
    {
        ORV::ResourceFileCompiler compiler(pOut);
        compiler.writeHeader();
        for (const auto& entry : entries) {
            ORV::MemStream data(entry.second.data(), static_cast<int>(entry.second.size()));
            compiler.addResource(&data, entry.first.c_str());
        }
        compiler.finish();
    }
    const std::string sPath = qoxfuzz::writeScratchFile("resourcefile_fuzz", "again.dat",
                                                        reinterpret_cast<const uint8_t*>(pOut->getData()),
                                                        static_cast<size_t>(pOut->size()));
    ORV::ResourceFile again(sPath.c_str());
    qoxfuzz::check(again.list().getLength() == static_cast<int>(entries.size()));
    for (const auto& entry : entries) {
        ORV::SmartPtr<ORV::Resource> pRes(again.load(entry.first.c_str()));
        qoxfuzz::check(std::string(pRes->getData(), static_cast<size_t>(pRes->getSize())) == entry.second);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    const std::string sPath = qoxfuzz::writeScratchFile("resourcefile_fuzz", "archive.dat", pData, nSize);
    Entries loaded;
    try {
        ORV::ResourceFile archive(sPath.c_str());
        ORV::List<ORV::String> lNames = archive.list();
        for (int i = 0; i < lNames.getLength(); ++i) {
            try {
                ORV::SmartPtr<ORV::Resource> pRes(archive.load(lNames[i].c_str()));
                qoxfuzz::check(pRes->getSize() == archive.getSize(lNames[i].c_str()));
                loaded.emplace_back(lNames[i].c_str(),
                                    std::string(pRes->getData(), static_cast<size_t>(pRes->getSize())));
            } catch (const ORV::Exception&) {
                // A damaged entry; the others may still load.
            }
        }
    } catch (const ORV::Exception&) {
        // A damaged archive.
    }
    checkRoundTrip(loaded);
    return 0;
}
