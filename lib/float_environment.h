// The floating-point environment of one call into the library. The legacy
// results need the state every conversion of the core starts from
// (valutrix::InitFloatingPoint): on x86 the x87 unit with 64-bit precision,
// rounding to nearest and every fault masked, and the SSE unit rounding to
// nearest with its faults masked; elsewhere rounding to nearest. The caller
// may have any other: the scope puts the core's in place when the caller's
// differs and, on leaving, gives the caller back its own, the status flags
// included, so a call leaves no trace in the caller's environment. The legal
// results need it too: a euro text is read as the window reads it, through
// doubles, and the locale reader's rounding mode decides some readings.
#pragma once

#include <cstdint>

#if defined(__x86_64__) || defined(__i386__)
#define VALUTRIX_LIB_X86 1
#if defined(__SSE__)
#include <xmmintrin.h>
#endif
#elif !defined(__wasm__)
#include <cfenv>
#endif

#include "core/extended.h"

namespace valutrix::lib {

#if defined(VALUTRIX_LIB_X86)

class FloatEnvironmentScope {
public:
    FloatEnvironmentScope() {
        asm volatile("fnstcw %0" : "=m"(controlWord_));
        asm volatile("fnstsw %0" : "=am"(statusWord_));
        // Precision, rounding and the six fault masks.
        loaded_ = (controlWord_ & 0x0F3F) != (kControlWord & 0x0F3F);
        if (loaded_) Load(kControlWord);
#if defined(__SSE__)
        csr_ = _mm_getcsr();
        // Rounding (bits 13-14), flush to zero (15), denormals are zero (6)
        // and the fault masks (7-12); the flags (0-5) may stand.
        if ((csr_ & ~0x3Fu) != kCsr) _mm_setcsr(kCsr | (csr_ & 0x3Fu));
#endif
    }

    ~FloatEnvironmentScope() {
#if defined(__SSE__)
        // Loading the caller's word back whatever the call did is cheaper
        // than reading the word to compare it: a read waits for the SSE
        // operations in flight, a load of an unchanged word costs next to
        // nothing (bench/README.md).
        _mm_setcsr(csr_);
#endif
        std::uint16_t status;
        asm volatile("fnstsw %0" : "=am"(status));
        // The fault flags, the stack fault and the summary bit.
        if ((status & 0xFF) != (statusWord_ & 0xFF)) RestoreStatusFlags();
        // The word is the caller's still unless this scope or a failure
        // (FNINIT) loaded another.
        if (loaded_) Load(controlWord_);
    }

    // After a conversion that raised: the state every conversion starts from.
    void AfterFailure() {
        InitFloatingPoint();
        loaded_ = true;
    }

    FloatEnvironmentScope(const FloatEnvironmentScope&) = delete;
    FloatEnvironmentScope& operator=(const FloatEnvironmentScope&) = delete;

private:
    static constexpr std::uint16_t kControlWord = 0x037F;
    static constexpr unsigned kCsr = 0x1F80;

    static void Load(std::uint16_t cw) { asm volatile("fldcw %0" : : "m"(cw) : "memory"); }

    // Clears the flags, then sets the caller's again, which only a whole
    // environment can do (FNSTENV, the status word changed, FLDENV).
    void RestoreStatusFlags() const {
        asm volatile("fnclex" : : : "memory");
        if ((statusWord_ & 0xFF) == 0) return;
        // 28 bytes in 32-bit protected mode: control, status, tag words,
        // each in the low half of a 32-bit slot, then the pointers.
        std::uint32_t environment[7];
        asm volatile("fnstenv %0" : "=m"(environment) : : "memory");
        environment[1] = (environment[1] & ~0xFFu) | (statusWord_ & 0xFFu);
        asm volatile("fldenv %0" : : "m"(environment) : "memory");
    }

    std::uint16_t controlWord_;
    std::uint16_t statusWord_;
    bool loaded_;
#if defined(__SSE__)
    unsigned csr_;
#endif
};

#elif defined(__wasm__)

// WebAssembly has no floating-point state: one rounding mode, no flags.
class FloatEnvironmentScope {
public:
    FloatEnvironmentScope() {}
    void AfterFailure() {}
    FloatEnvironmentScope(const FloatEnvironmentScope&) = delete;
    FloatEnvironmentScope& operator=(const FloatEnvironmentScope&) = delete;
};

#else

// The software model has no state; the double arithmetic around it rounds
// to nearest.
class FloatEnvironmentScope {
public:
    FloatEnvironmentScope() {
        std::fegetenv(&saved_);
        if (std::fegetround() != FE_TONEAREST) std::fesetround(FE_TONEAREST);
    }
    ~FloatEnvironmentScope() { std::fesetenv(&saved_); }
    void AfterFailure() { InitFloatingPoint(); }
    FloatEnvironmentScope(const FloatEnvironmentScope&) = delete;
    FloatEnvironmentScope& operator=(const FloatEnvironmentScope&) = delete;

private:
    std::fenv_t saved_;
};

#endif

}  // namespace valutrix::lib
