// What the fuzz targets of every layer share (the fuzz build puts this folder on their include
// path).
#pragma once

#include <cstdlib>

namespace qoxfuzz {

// Ends the run when an invariant does not hold: libFuzzer reports the abort as a crash and
// keeps the input that caused it.
inline void check(bool bOk) {
    if (!bOk) {
        std::abort();
    }
}

} // namespace qoxfuzz
