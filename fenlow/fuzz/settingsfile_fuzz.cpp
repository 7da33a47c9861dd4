// Reads the input as the application's settings file (a zlib stream of an object stream holding
// the settings table, in either byte order) into an empty table. A file that cannot be read
// leaves the table as it was.
// Invariant: whatever was read survives a round trip: the table written, cleared and read back
// is written again to the same bytes.
//
// Seeds (corpus/settingsfile_fuzz/): make_settingsfile_seeds.py.
#include "fenlow/app/gameapp.h"

#include "fuzz_app.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    GameApp& app = qoxfuzz::fuzzApp("settingsfile_fuzz");
    const std::string sInput = qoxfuzz::writeScratchFile("settingsfile_fuzz", "input.dat", pData, nSize);
    const std::string sFirst = qoxfuzz::scratchFolder("settingsfile_fuzz") + "/first.dat";
    const std::string sSecond = qoxfuzz::scratchFolder("settingsfile_fuzz") + "/second.dat";
    app.clearSettings();
    app.loadSettingsFrom(sInput.c_str());
    app.saveSettingsTo(sFirst.c_str());
    app.clearSettings();
    app.loadSettingsFrom(sFirst.c_str());
    app.saveSettingsTo(sSecond.c_str());
    qoxfuzz::check(qoxfuzz::readFileBytes(sFirst) == qoxfuzz::readFileBytes(sSecond));
    return 0;
}
