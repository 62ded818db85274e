// The 80-bit extended format and every operation on it that the converter uses.
//
// An extended value has 1 sign bit, a 15-bit exponent and a 64-bit
// significand with an explicit integer bit. Every product, quotient, sum and
// difference of two `Extended` values is rounded once to a 64-bit
// significand, to nearest with ties to even; results below the normal range
// round at their subnormal precision, results beyond it become infinities.
//
// Two back-ends give the same bits for all of it; the build chooses one
// (CMake option VALUTRIX_EXTENDED):
// - x87: `Extended` is `long double`, computed by the x87 unit, which must run
//   with 64-bit precision and round-to-nearest (InitFloatingPoint). Only where
//   long double is that format: x86-64 and i386.
// - soft: `Extended` is SoftExtended (core/soft_extended.h), computed in
//   integers, on any processor (and WebAssembly), 32- or 64-bit, of either
//   byte order.
// Code outside core/extended.* and the two back-end headers uses only what
// this header names and what VALUTRIX_CHECK_EXTENDED_BACK_END
// (core/extended_bits.h) requires of both, which each back-end's header
// has the compiler check; so it reads and computes the same with either.
//
// Faults are not trapped. The few places where the converter can fault check
// their operands explicitly and throw the exception that names the fault, so
// the result never depends on status flags.
#pragma once

#include <bit>
#include <cstdint>

#include "core/extended_bits.h"

#ifndef VALUTRIX_EXTENDED_SOFT
#if defined(__x86_64__) || defined(__i386__)
#define VALUTRIX_EXTENDED_SOFT 0
#else
#define VALUTRIX_EXTENDED_SOFT 1
#endif
#endif

// Only the back-end in use; code that sets the two side by side (the
// differential tests, the benchmarks) includes the other itself.
#if VALUTRIX_EXTENDED_SOFT
#include "core/soft_extended.h"
#else
#include "core/x87_extended.h"
#endif

namespace valutrix {

#if VALUTRIX_EXTENDED_SOFT
using Extended = SoftExtended;
#else
using Extended = long double;
#endif

// The name of the back-end in use: "x87" or "soft".
inline constexpr const char* kExtendedBackEnd = VALUTRIX_EXTENDED_SOFT ? "soft" : "x87";

// The value with these bit fields. Constants are given so, which makes them
// the same value on either back-end.
constexpr Extended MakeExtended(std::uint16_t signExponent, std::uint64_t significand) {
#if VALUTRIX_EXTENDED_SOFT
    return SoftExtended::FromBits(signExponent, significand);
#else
    return MakeX87Extended(signExponent, significand);
#endif
}

constexpr Extended MakeExtended(ExtendedBits bits) {
    return MakeExtended(bits.signExponent, bits.significand);
}

constexpr std::uint64_t BitsOf(double d) { return std::bit_cast<std::uint64_t>(d); }

// Magnitudes from the largest double plus half a unit in its last place
// (2^1024 - 2^970) up round to infinity when narrowed to double.
inline constexpr Extended kDoubleOverflowThreshold = MakeExtended(kDoubleOverflowThresholdBits);

// NarrowToDouble(x): x rounded to double, ties to even. Raises EOverflow when
// the magnitude of x is 2^1024 - 2^970 or more; a value too small for double
// becomes a subnormal or zero silently.
//
// RoundToInt64(x): x rounded to an integer, ties to even, as a signed 64-bit
// integer. Raises EInvalidOp for an infinity, a NaN, or a rounded value
// outside -2^63 .. 2^63 - 1.
//
// IntegralToInt64(x): an integral value in the signed 64-bit range as that
// integer.

// Puts the floating-point state in the one every conversion starts from.
// x87: registers emptied, fault flags cleared, 64-bit precision, round to
// nearest, all faults masked (they are detected by explicit checks). Both:
// the double arithmetic outside the extended type (SSE on x86-64) rounding to
// nearest with its flags cleared. Called at start-up and whenever a
// conversion ends with an exception, so the next one starts from the same
// state.
void InitFloatingPoint();

// Calls `conversion` out of line (see below).
template <class Conversion>
[[gnu::noinline]] auto CallOutOfLine(Conversion& conversion) -> decltype(conversion()) {
    return conversion();
}

// Runs `conversion` and returns its result; when it raises, the
// floating-point state is re-initialised before the exception goes on.
// The conversion stays out of the try block, in a function of its own, so
// that the try holds one call whatever the conversion: how dear a failure is
// then no longer depends on how much of a conversion the compiler inlined
// into the try, which in WebAssembly decides how much the engine unwinds
// slowly (bench/README.md).
//
// WebAssembly has no floating-point state to reset (one rounding mode, no
// flags), so there the conversion runs with no try block at all: the catch
// and rethrow would only make every failure two throws instead of one, and
// a throw is dear in a browser, whose engine makes a message with a stack
// trace for each.
template <class Conversion>
[[gnu::always_inline]] inline auto ResettingFloatingPointOnFailure(Conversion&& conversion)
    -> decltype(conversion()) {
#if defined(__wasm__)
    return CallOutOfLine(conversion);
#else
    try {
        return CallOutOfLine(conversion);
    } catch (...) {
        InitFloatingPoint();
        throw;
    }
#endif
}

// Number reading runs inside one. x87: while alive, the unit runs with every
// fault masked, 64-bit precision and round to nearest; on leaving, any fault
// flag that the reading raised is cleared and the caller's control word comes
// back. The precision (inexact) flag is left standing: it is masked
// everywhere and nothing reads it, and clearing it would cost more than the
// reading. soft: the model has no state, and the scope does nothing.
class ReadingFloatScope {
public:
#if VALUTRIX_EXTENDED_SOFT
    ReadingFloatScope() {}
    void TookAFaultFreePath() {}
#else
    ReadingFloatScope();
    ~ReadingFloatScope();
    // The reading tells the scope that every operation it has done and will
    // do in it is one that cannot raise a fault flag. Leaving then skips the
    // look at the flags, which waits for every x87 operation in flight.
    void TookAFaultFreePath() { faultFree_ = true; }
#endif
    ReadingFloatScope(const ReadingFloatScope&) = delete;
    ReadingFloatScope& operator=(const ReadingFloatScope&) = delete;

#if !VALUTRIX_EXTENDED_SOFT
private:
    std::uint16_t saved_;
    bool loaded_;
    bool faultFree_ = false;
#endif
};

}  // namespace valutrix
