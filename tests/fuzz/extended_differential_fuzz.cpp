// The software model and the x87 unit on the same operands: byte 0 picks the
// operation, bytes 1-10 and 11-20 are the two operands in the x87 unit's
// memory order (8 significand bytes, then sign and exponent, each
// little-endian; missing bytes are zero),
// made valid encodings. Both must give the same bits or the same fault.
#include <cstdint>
#include <cstring>

#include "extended_differential.h"
#include "fuzz_targets.h"

namespace {

valutrix::ExtendedBits OperandAt(const std::uint8_t* bytes) {
    valutrix::ExtendedBits bits;
    bits.significand = LittleEndianBytes(bytes, 8);
    bits.signExponent = static_cast<std::uint16_t>(LittleEndianBytes(bytes + 8, 2));
    return valutrix::differential::Canonical(bits);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace valutrix::differential;
    std::uint8_t input[21] = {};
    std::memcpy(input, data, size < sizeof input ? size : sizeof input);
    PrepareX87();
    const Op op = static_cast<Op>(input[0] % kOpCount);
    valutrix::ExtendedBits a = OperandAt(input + 1), b = OperandAt(input + 11);
    // The conversions from double and from integers read the raw 64 bits.
    if (op == Op::FromDouble || op == Op::FromInt64 || op == Op::FromUint64)
        a.significand = LittleEndianBytes(input + 1, 8);
    const std::string difference = Check(op, a, b);
    FUZZ_CHECK(difference.empty(), "%s", difference.c_str());
    return 0;
}
