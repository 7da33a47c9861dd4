/*
 * Formats the index and count into the message of a thrown FatalErrorException.
 */
#include "orv2/list_impl.h"

#include "orv2/str.h"

namespace ORV {

void throwListIndexError(int nIndex, int nCount) {
    ORV_THROW(FatalErrorException,
              String::format("List index out of range : %d (have %d)", nIndex, nCount).c_str());
}

} // namespace ORV
