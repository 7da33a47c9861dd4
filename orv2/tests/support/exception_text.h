// The texts by which the tests of every layer compare the exceptions the code throws.
#pragma once

#include "orv2/error.h"

#include <functional>
#include <string>

namespace qoxtest {

// The message of the exception of class E that fnRun throws; "(no exception)" when it throws
// none, so that no expectation on a message can pass without the throw.
template <class E>
std::string thrownMessage(const std::function<void()>& fnRun) {
    try {
        fnRun();
    } catch (const E& e) {
        return e.getMessage();
    }
    return "(no exception)";
}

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
