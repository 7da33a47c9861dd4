// Lists as standard vectors, so that tests compare them with EXPECT_EQ and see every element
// when they differ.
#pragma once

#include "orv2/list_impl.h"
#include "orv2/str.h"

#include <string>
#include <vector>

namespace qoxtest {

// The elements from first to last, read by index.
template <class T>
std::vector<T> items(const ORV::List<T>& l) {
    std::vector<T> result;
    for (int i = 0; i < l.getLength(); ++i) {
        result.push_back(l.get(i));
    }
    return result;
}

// The texts from first to last.
inline std::vector<std::string> texts(const ORV::List<ORV::String>& l) {
    std::vector<std::string> result;
    for (int i = 0; i < l.getLength(); ++i) {
        result.emplace_back(l.get(i).c_str());
    }
    return result;
}

} // namespace qoxtest
