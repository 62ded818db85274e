#include "core/extended.h"

#include <cfenv>
#include <cmath>

#include "core/exceptions.h"

namespace valutrix {

namespace {

// 64-bit precision (bits 8-9 = 11), round to nearest (bits 10-11 = 00) and all
// six faults masked (bits 0-5). Faults that the converter reports are found
// by explicit checks instead of traps.
constexpr std::uint16_t kControlWord = 0x037F;
constexpr std::uint16_t kPrecisionAndRounding = 0x0F00;

inline void LoadControlWord(std::uint16_t cw) { asm volatile("fldcw %0" : : "m"(cw) : "memory"); }

inline std::uint16_t StatusWord() {
    std::uint16_t sw;
    asm volatile("fnstsw %0" : "=am"(sw) : : "memory");
    return sw;
}

// Clears the fault flags, but lets the precision (inexact) flag stand:
// nearly every reading sets it, and FNCLEX costs more than the reading.
inline void ClearX87FaultFlags() {
    if (StatusWord() & 0x1F) asm volatile("fnclex" : : : "memory");
}

}  // namespace

std::uint16_t X87ControlWord() {
    std::uint16_t cw;
    asm volatile("fnstcw %0" : "=m"(cw) : : "memory");
    return cw;
}

double NarrowToDouble(Extended x) {
    if (NarrowingOverflows(x)) throw EOverflow();
    return static_cast<double>(x);
}

std::int64_t RoundToInt64(Extended x) {
    // Rounded to nearest, x lies in -2^63 .. 2^63 - 1 exactly when
    // -2^63 <= x < 2^63 - 1/2: below -2^63 every extended value is an integer
    // already, and 2^63 - 1/2 ties to the even 2^63. A NaN fails both.
    if (!(x >= -0x1p63L && x < 0x1p63L - 0.5L)) throw EInvalidOp();
    // FISTP rounds by the control word: to nearest, ties to even.
    std::int64_t n;
    asm("fistpll %0" : "=m"(n) : "t"(x) : "st");
    return n;
}

void InitFloatingPoint() {
    asm volatile("fninit" : : : "memory");
    LoadControlWord(kControlWord);
    std::feclearexcept(FE_ALL_EXCEPT);
    std::fesetround(FE_TONEAREST);
}

ReadingFloatScope::ReadingFloatScope() : saved_(X87ControlWord()) {
    // Keep the caller's word when it already reads with 64 bits to nearest
    // and masks everything: loading a control word is not free.
    if ((saved_ & (kPrecisionAndRounding | 0x3F)) != (kControlWord & (kPrecisionAndRounding | 0x3F)))
        LoadControlWord(kControlWord);
}

ReadingFloatScope::~ReadingFloatScope() {
    ClearX87FaultFlags();
    if (X87ControlWord() != saved_) LoadControlWord(saved_);
}

}  // namespace valutrix
