// Built on x86-64 and i386 with either back-end: the x87 operations are the
// reference that the differential tests hold the software model to.
#if defined(__x86_64__) || defined(__i386__)

#include "core/x87_extended.h"

#include "core/exceptions.h"

namespace valutrix {

double NarrowToDouble(long double x) {
    if (NarrowingOverflows(x)) throw EOverflow();
    return static_cast<double>(x);
}

std::int64_t RoundToInt64(long double x) {
    // Rounded to nearest, x lies in -2^63 .. 2^63 - 1 exactly when
    // -2^63 <= x < 2^63 - 1/2: below -2^63 every extended value is an integer
    // already, and 2^63 - 1/2 ties to the even 2^63. A NaN fails both.
    if (!(x >= -0x1p63L && x < 0x1p63L - 0.5L)) throw EInvalidOp();
    return StoreInt64(x);
}

std::uint16_t X87ControlWord() {
    std::uint16_t cw;
    asm volatile("fnstcw %0" : "=m"(cw) : : "memory");
    return cw;
}

void LoadX87ControlWord(std::uint16_t cw) { asm volatile("fldcw %0" : : "m"(cw) : "memory"); }

}  // namespace valutrix

#endif
