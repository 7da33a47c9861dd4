// Tests that run once with the software device's vector pixel kernels and once with its
// portable ones: a scope that makes the choice and restores the previous one, and the names of
// the two instances of a parameterised test (true: vector).
#pragma once

#include "fenlow/softd3d/softpixelops.h"

#include <gtest/gtest.h>

#include <string>

namespace qoxtest {

class KernelChoice {
public:
    explicit KernelChoice(bool bSimd) : m_bWasSimd(softSetSimdEnabled(bSimd)) {}
    ~KernelChoice() { softSetSimdEnabled(m_bWasSimd); }
    KernelChoice(const KernelChoice&) = delete;
    KernelChoice& operator=(const KernelChoice&) = delete;

private:
    bool m_bWasSimd; // the choice before
};

inline std::string kernelName(const ::testing::TestParamInfo<bool>& param) {
    return param.param ? "Vector" : "Portable";
}

} // namespace qoxtest
