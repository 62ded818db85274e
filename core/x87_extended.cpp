// Built on x86-64 and i386 with either back-end: the x87 operations are the
// reference that the differential tests hold the software model to.
#if defined(__x86_64__) || defined(__i386__)

#include "core/x87_extended.h"

namespace valutrix {

std::uint16_t X87ControlWord() {
    std::uint16_t cw;
    asm volatile("fnstcw %0" : "=m"(cw) : : "memory");
    return cw;
}

void LoadX87ControlWord(std::uint16_t cw) { asm volatile("fldcw %0" : : "m"(cw) : "memory"); }

}  // namespace valutrix

#endif
