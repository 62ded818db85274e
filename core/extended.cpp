#include "core/extended.h"

#include <cfenv>

namespace valutrix {

#if !VALUTRIX_EXTENDED_SOFT

namespace {

// 64-bit precision (bits 8-9 = 11), round to nearest (bits 10-11 = 00) and all
// six faults masked (bits 0-5). Faults that the converter reports are found
// by explicit checks instead of traps.
constexpr std::uint16_t kControlWord = 0x037F;
constexpr std::uint16_t kPrecisionAndRounding = 0x0F00;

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

void InitFloatingPoint() {
    asm volatile("fninit" : : : "memory");
    LoadX87ControlWord(kControlWord);
    std::feclearexcept(FE_ALL_EXCEPT);
    std::fesetround(FE_TONEAREST);
}

ReadingFloatScope::ReadingFloatScope() : saved_(X87ControlWord()) {
    // Keep the caller's word when it already reads with 64 bits to nearest
    // and masks everything: loading a control word is not free.
    loaded_ = (saved_ & (kPrecisionAndRounding | 0x3F)) !=
              (kControlWord & (kPrecisionAndRounding | 0x3F));
    if (loaded_) LoadX87ControlWord(kControlWord);
}

ReadingFloatScope::~ReadingFloatScope() {
    if (!faultFree_) ClearX87FaultFlags();
    // Reading never loads a control word of its own, so the caller's is still
    // in place unless this scope loaded one.
    if (loaded_) LoadX87ControlWord(saved_);
}

#else

// The model keeps no state; only the double arithmetic around it has one.
void InitFloatingPoint() {
    std::feclearexcept(FE_ALL_EXCEPT);
    std::fesetround(FE_TONEAREST);
}

#endif

}  // namespace valutrix
