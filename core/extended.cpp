#include "core/extended.h"

#include <cfenv>
#include <cmath>
#include <exception>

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

inline void ClearX87Flags() {
    // FNCLEX is slow on many processors; skip it when no flag is set.
    if (StatusWord() & 0x3F) asm volatile("fnclex" : : : "memory");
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
    if (!std::isfinite(x)) throw EInvalidOp();
    const Extended r = std::rint(x);  // to nearest, ties to even
    if (r < -0x1p63L || r >= 0x1p63L) throw EInvalidOp();
    return static_cast<std::int64_t>(r);
}

void InitFloatingPoint() {
    asm volatile("fninit" : : : "memory");
    LoadControlWord(kControlWord);
    std::feclearexcept(FE_ALL_EXCEPT);
    std::fesetround(FE_TONEAREST);
}

ReadingFloatScope::ReadingFloatScope() : saved_(X87ControlWord()) {
    ClearX87Flags();
    // Keep the caller's word when it already reads with 64 bits to nearest
    // and masks everything: loading a control word is not free.
    if ((saved_ & (kPrecisionAndRounding | 0x3F)) != (kControlWord & (kPrecisionAndRounding | 0x3F)))
        LoadControlWord(kControlWord);
}

ReadingFloatScope::~ReadingFloatScope() {
    ClearX87Flags();
    if (X87ControlWord() != saved_) LoadControlWord(saved_);
}

ConversionFloatScope::ConversionFloatScope() : uncaught_(std::uncaught_exceptions()) {}

ConversionFloatScope::~ConversionFloatScope() {
    if (std::uncaught_exceptions() > uncaught_) InitFloatingPoint();
}

}  // namespace valutrix
