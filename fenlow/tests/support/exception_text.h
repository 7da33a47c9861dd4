// The text by which tests compare the errors the engine throws.
#pragma once

#include "orv2/error.h"

#include <string>

namespace qoxtest {

// "Class: message" of the ORV exception fn throws; "no exception" when it returns normally.
template <class F>
std::string exceptionText(F fn) {
    try {
        fn();
    } catch (const ORV::Exception& e) {
        return std::string(e.getClassName()) + ": " + e.getMessage();
    }
    return "no exception";
}

} // namespace qoxtest
