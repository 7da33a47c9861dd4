/*
 * Runs the callable inside a try block, so a test goes on after an ORV::Exception with text to
 * compare.
 */
#include "support/thrown_text.h"

#include "orv2/error.h"

namespace qoxtest {

std::string thrownText(const std::function<void()>& fnRun) {
    try {
        fnRun();
    } catch (const ORV::Exception& e) {
        return std::string(e.getClassName()) + ": " + e.getMessage();
    }
    return "(no exception)";
}

} // namespace qoxtest
