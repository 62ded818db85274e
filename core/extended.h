// The 80-bit extended format and every operation on it that the converter uses.
//
// On x86-64 `long double` is the x87 double-extended format: 1 sign bit, a
// 15-bit exponent and a 64-bit significand with an explicit integer bit.
// Every product, quotient and sum of two `Extended` values is rounded once to
// a 64-bit significand, to nearest with ties to even, provided the x87 unit
// runs with 64-bit precision and round-to-nearest (InitFloatingPoint).
//
// Faults are not trapped. The few places where the converter can fault check
// their operands explicitly and throw the exception that names the fault, so
// the result never depends on status flags the compiler might reorder.
#pragma once

#include <cfloat>
#include <cstdint>
#include <cstring>

static_assert(LDBL_MANT_DIG == 64 && LDBL_MAX_EXP == 16384 && LDBL_MIN_EXP == -16381,
              "Valutrix needs long double to be the x87 80-bit extended format "
              "(64-bit significand); on this target a software model of that "
              "format has to take its place in core/extended.h");

namespace valutrix {

using Extended = long double;

// The bit fields of an extended value, as they lie in its 10 bytes of memory
// (little-endian: 8 significand bytes, then sign and biased exponent).
struct ExtendedBits {
    std::uint64_t significand;
    std::uint16_t signExponent;
    bool operator==(const ExtendedBits&) const = default;
};

inline ExtendedBits BitsOf(Extended x) {
    unsigned char bytes[sizeof(Extended)];
    std::memcpy(bytes, &x, sizeof bytes);
    ExtendedBits bits;
    std::memcpy(&bits.significand, bytes, 8);
    std::memcpy(&bits.signExponent, bytes + 8, 2);
    return bits;
}

inline std::uint64_t BitsOf(double d) {
    std::uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    return bits;
}

// Magnitudes from the largest double plus half a unit in its last place
// (2^1024 - 2^970) up round to infinity when narrowed to double.
inline constexpr Extended kDoubleOverflowThreshold = 0x1.fffffffffffff8p+1023L;

inline bool NarrowingOverflows(Extended x) {
    return x >= kDoubleOverflowThreshold || x <= -kDoubleOverflowThreshold;
}

// x rounded to double, ties to even. Raises EOverflow when the magnitude of x
// is 2^1024 - 2^970 or more; a value too small for double becomes a subnormal
// or zero silently.
double NarrowToDouble(Extended x);

// An integral value in the signed 64-bit range, as that integer. One FISTP in
// the current rounding mode, which cannot matter for an integral value; a cast
// would switch the control word to truncation and back around it.
inline std::int64_t IntegralToInt64(Extended integral) {
    std::int64_t n;
    asm("fistpll %0" : "=m"(n) : "t"(integral) : "st");
    return n;
}

// x rounded to an integer, ties to even, as a signed 64-bit integer. Raises
// EInvalidOp for an infinity, a NaN, or a rounded value outside
// -2^63 .. 2^63 - 1.
std::int64_t RoundToInt64(Extended x);

// Puts the floating-point unit into the state every conversion starts from:
// x87 registers emptied, fault flags cleared, 64-bit precision, round to
// nearest, all faults masked (they are detected by explicit checks), and the
// SSE unit rounding to nearest. Called at start-up and whenever a conversion
// ends with an exception, so that the next one starts from the same state.
void InitFloatingPoint();

// The x87 control word in force now (for tests and for the reading scope).
std::uint16_t X87ControlWord();

// While alive, the x87 unit runs with every fault masked, 64-bit precision and
// round to nearest; on leaving, any fault flag that the reading raised is
// cleared and the caller's control word comes back. The precision (inexact)
// flag is left standing: it is masked everywhere and nothing reads it, and
// clearing it would cost more than the reading. Number reading runs inside one.
class ReadingFloatScope {
public:
    ReadingFloatScope();
    ~ReadingFloatScope();
    ReadingFloatScope(const ReadingFloatScope&) = delete;
    ReadingFloatScope& operator=(const ReadingFloatScope&) = delete;

private:
    std::uint16_t saved_;
};

}  // namespace valutrix
