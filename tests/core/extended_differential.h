// The software model of the extended format against the x87 unit, one
// operation at a time: the same operands to both, the same bits (or the same
// fault) required. Shared by the differential test, its long-run command and
// the differential fuzz target; x86 only.
#pragma once

#include <cstdint>
#include <random>
#include <string>

#include "core/extended.h"
#include "core/soft_extended.h"
#include "core/x87_extended.h"

namespace valutrix::differential {

enum class Op {
    Product,
    Quotient,
    Sum,
    Difference,
    NarrowToDouble,
    RoundToInt64,
    RoundToIntegral,
    FromDouble,
    FromInt64,
    FromUint64,
    Compare,
};
inline constexpr int kOpCount = 11;

const char* Name(Op op);

// Puts the x87 unit in the state the converter computes in (64-bit precision,
// round to nearest, faults masked), whichever back-end the build uses.
void PrepareX87();

// Runs `op` on both back-ends; empty when they agree, else what differs.
// a and b are extended operands by their bits; for the conversions from
// double and from integers, a's significand field holds the double's bits or
// the integer.
std::string Check(Op op, ExtendedBits a, ExtendedBits b);

// The bits made a valid encoding of the format: the integer bit set exactly
// when the biased exponent is not 0.
ExtendedBits Canonical(ExtendedBits bits);

// Operands for each kind of operation, biased towards the cases where a
// rounding or a range check can go wrong: halfway and near-halfway products
// and quotients, carries out of the significand, sums with cancellation or
// far-apart exponents, the smallest and largest exponents, subnormal
// operands and results, infinities, NaNs and zeros, integer and double
// boundaries, both signs, and plain random values.
class Generator {
public:
    explicit Generator(std::uint64_t seed) : bits_(seed) {}
    // The operands for one run of `op`.
    void Next(Op op, ExtendedBits& a, ExtendedBits& b);

private:
    std::uint64_t Bits() { return bits_(); }
    std::uint64_t Below(std::uint64_t n) { return bits_() % n; }
    int Between(int lo, int hi) {
        return lo + static_cast<int>(Below(static_cast<std::uint64_t>(hi - lo + 1)));
    }
    std::uint64_t Significand();
    ExtendedBits Value(int minUnbiased, int maxUnbiased);
    ExtendedBits Any();
    ExtendedBits Special();

    std::independent_bits_engine<std::mt19937_64, 64, std::uint64_t> bits_;
};

}  // namespace valutrix::differential
