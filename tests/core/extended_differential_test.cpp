// The software model against the x87 unit: a table of hand-picked hard cases
// and a short run over generated operands for every kind of operation. The
// long run is extended_differential_run.
#include <gtest/gtest.h>

#include "extended_differential.h"

namespace valutrix::differential {
namespace {

// Resets the x87 control word and exception flags before each test, so both tests run in the state
// Check expects.
class SoftAgainstX87 : public testing::Test {
protected:
    void SetUp() override { PrepareX87(); }
};

// The integer bit, used to spell normal significands in the table below.
constexpr std::uint64_t kTop = std::uint64_t{1} << 63;

// One hand-picked operation: the operands as raw {significand, signExponent} fields, plus a
// description printed on disagreement. Single-operand operations leave b as {} and ignore it.
struct Case {
    Op op;
    ExtendedBits a, b;
    const char* what;
};

TEST_F(SoftAgainstX87, HardCases) {
    // Operands are written as bits: {kTop, 0x3FFF} is 1.0, and kTop | kTop >> 1 is 1.5. In "(1 +
    // 2^-63) * 1.5" the exact product 2^126 + 2^125 + 2^63 + 2^62 keeps 0xC000000000000001 and
    // leaves 2^62, exactly half a unit, so it ties to the even 0xC000000000000002. In "1 + 2^-64",
    // exponent 0x3FBF is 64 below that of 1, giving half of 1's last unit, and the tie keeps the
    // even 1.0.
    const Case cases[] = {
        {Op::Product, {0x8762D5F72D155377, 0x3FF4}, {0x9C40000000000000, 0x400C},
            "10000 lire times the rate"},
        {Op::Product, {kTop | 1, 0x3FFF}, {kTop | kTop >> 1, 0x3FFF},
            "(1 + 2^-63) * 1.5: exactly halfway, to even"},
        {Op::Product, {kTop | 3, 0x3FFF}, {kTop | kTop >> 1, 0x3FFF},
            "(1 + 3 * 2^-63) * 1.5: halfway, up"},
        {Op::Product, {~std::uint64_t{0}, 0x3FFF}, {~std::uint64_t{0}, 0x3FFF},
            "carry out of the significand"},
        {Op::Product, {kTop, 0x0001}, {kTop, 0x3FFE}, "smallest normal halved: a subnormal"},
        {Op::Product, {1, 0x0000}, {kTop, 0x3FFE}, "smallest subnormal halved: a tie to 0"},
        {Op::Product, {1, 0x0000}, {kTop | 1, 0x3FFE}, "just above half the smallest subnormal"},
        {Op::Product, {~std::uint64_t{0}, 0x0001}, {~std::uint64_t{0}, 0x3FFE},
            "a subnormal result rounding up"},
        {Op::Product, {~std::uint64_t{0}, 0x0000}, {kTop | 1, 0x3FFF},
            "a subnormal rounding up to the smallest normal"},
        {Op::Product, {~std::uint64_t{0}, 0x7FFE}, {kTop, 0x4000}, "overflow to infinity"},
        {Op::Product, {0, 0x0000}, {kTop, 0x7FFF}, "0 * infinity: the default NaN"},
        {Op::Product, {0, 0x8000}, {kTop, 0x3FFF}, "-0 * 1"},
        {Op::Product, {kTop | 5, 0x7FFF}, {kTop, 0x3FFF}, "a signalling NaN made quiet"},
        {Op::Product, {kTop | kTop >> 1 | 5, 0x7FFF}, {kTop | kTop >> 1 | 9, 0xFFFF},
            "two NaNs: the larger significand"},
        {Op::Product, {kTop | kTop >> 1 | 5, 0xFFFF}, {kTop | kTop >> 1 | 5, 0x7FFF},
            "two NaNs of one significand"},
        {Op::Quotient, {kTop, 0x3FFF}, {0x9C40000000000000, 0x4005}, "1 / 100"},
        {Op::Quotient, {0xF5C28F5C28F5C000, 0x3FF8}, {0xA3D70A3D70A3D800, 0x3FF8}, "0.015 / 0.01"},
        {Op::Quotient, {kTop, 0x3FFF}, {0, 0x0000}, "1 / 0: infinity"},
        {Op::Quotient, {0, 0x0000}, {0, 0x8000}, "0 / -0: the default NaN"},
        {Op::Quotient, {kTop, 0x0001}, {kTop, 0x7FFE}, "the smallest normal by the largest: zero"},
        {Op::Quotient, {kTop, 0x7FFE}, {kTop, 0x0001}, "overflow"},
        {Op::Quotient, {1, 0x0000}, {kTop, 0x3FFF}, "a subnormal by 1"},
        {Op::Sum, {kTop, 0x3FFF}, {kTop, 0x3FC0}, "1 + 2^-63: exact"},
        {Op::Sum, {kTop, 0x3FFF}, {kTop, 0x3FBF}, "1 + 2^-64: a tie to even"},
        {Op::Sum, {kTop | 1, 0x3FFF}, {kTop, 0x3FBF}, "(1 + 2^-63) + 2^-64: a tie, up"},
        {Op::Sum, {kTop, 0x3FFF}, {kTop | 1, 0x3FBF}, "just above the tie"},
        {Op::Sum, {~std::uint64_t{0}, 0x3FFF}, {kTop, 0x3FBF}, "a carry out of the significand"},
        {Op::Sum, {kTop, 0x3FFF}, {kTop, 0xBFBE}, "1 - 2^-65: the borrow"},
        {Op::Sum, {kTop, 0x3FFF}, {kTop | 1, 0xBFFF}, "cancellation"},
        {Op::Sum, {kTop, 0x3FFF}, {kTop, 0xBFFF}, "x - x: +0"},
        {Op::Sum, {0, 0x8000}, {0, 0x8000}, "-0 + -0"},
        {Op::Sum, {kTop, 0x7FFF}, {kTop, 0xFFFF}, "inf - inf: the default NaN"},
        {Op::Sum, {1, 0x0000}, {1, 0x0000}, "subnormals"},
        {Op::Sum, {kTop, 0x3FFF}, {1, 0x0000}, "1 plus the smallest subnormal"},
        {Op::Difference, {kTop, 0x4000}, {~std::uint64_t{0}, 0x3FFF}, "2 - (2 - 2^-63)"},
        {Op::NarrowToDouble, {0xFFFFFFFFFFFFFC00, 0x43FE}, {}, "2^1024 - 2^970: overflow"},
        {Op::NarrowToDouble, {0xFFFFFFFFFFFFFBFF, 0x43FE}, {}, "just below it"},
        {Op::NarrowToDouble, {0xC000000000000000, 0x3BCD}, {},
            "1.5 * 2^-1074: a tie into the subnormals"},
        {Op::NarrowToDouble, {0x8000000000000000, 0x3BCC}, {}, "half the least subnormal: 0"},
        {Op::NarrowToDouble, {0x8000000000000001, 0x3BCC}, {}, "just above it"},
        {Op::NarrowToDouble, {0xFFFFFFFFFFFFFFFF, 0x3C00}, {},
            "rounding up to the smallest normal double"},
        {Op::NarrowToDouble, {0x8000000000000C00, 0x3FFF}, {}, "a tie, up"},
        {Op::NarrowToDouble, {0x8000000000000400, 0x3FFF}, {}, "a tie, to even"},
        {Op::NarrowToDouble, {kTop | kTop >> 1 | 0x1234, 0x7FFF}, {}, "a NaN"},
        {Op::RoundToInt64, {kTop, 0x403E}, {}, "2^63: invalid"},
        {Op::RoundToInt64, {kTop, 0xC03E}, {}, "-2^63"},
        {Op::RoundToInt64, {~std::uint64_t{0}, 0x403D}, {}, "2^63 - 1/2: ties to 2^63, invalid"},
        {Op::RoundToInt64, {~std::uint64_t{0} - 1, 0x403D}, {}, "2^63 - 1"},
        {Op::RoundToInt64, {kTop, 0x3FFE}, {}, "1/2: 0"},
        {Op::RoundToInt64, {kTop | kTop >> 1, 0xBFFF}, {}, "-1.5: -2"},
        {Op::RoundToInt64, {kTop | kTop >> 1, 0x7FFF}, {}, "a NaN"},
        {Op::RoundToIntegral, {kTop, 0xBFFD}, {}, "-0.25: -0"},
        {Op::RoundToIntegral, {kTop | kTop >> 1, 0x4000}, {}, "2.5: 2"},
        {Op::FromDouble, {0x0000000000000001, 0}, {}, "the least subnormal double"},
        {Op::FromDouble, {0x7FF0000000000001, 0}, {}, "a signalling NaN"},
        {Op::FromInt64, {0x8000000000000000, 0}, {}, "-2^63"},
        {Op::FromUint64, {0xFFFFFFFFFFFFFFFF, 0}, {}, "2^64 - 1"},
        {Op::Compare, {0, 0x8000}, {0, 0x0000}, "-0 and +0"},
        {Op::Compare, {kTop | kTop >> 1, 0x7FFF}, {kTop, 0x3FFF}, "a NaN"},
        {Op::Compare, {1, 0x0000}, {2, 0x8000}, "subnormals of both signs"},
    };
    // Every row runs even after an earlier failure, and the description is streamed into the
    // failure message so the failing row is named.
    for (const Case& c : cases) EXPECT_EQ(Check(c.op, c.a, c.b), "") << c.what;
}

TEST_F(SoftAgainstX87, GeneratedOperands) {
    // The fixed seed makes the run repeat exactly. The single generator is shared by all kinds, so
    // each kind's operands depend on how many draws the earlier kinds used.
    Generator generator(20261216);
    // Casting 0 to kOpCount - 1 to Op visits the enumerators in declaration order.
    for (int k = 0; k < kOpCount; ++k) {
        const Op op = static_cast<Op>(k);
        int differences = 0;
        // Each kind gets at most 100000 operand pairs and stops early after ten differences, so
        // one systematic mismatch cannot flood the log.
        for (int i = 0; i < 100000 && differences < 10; ++i) {
            ExtendedBits a, b;
            generator.Next(op, a, b);
            const std::string d = Check(op, a, b);
            if (!d.empty()) {
                // ADD_FAILURE marks the test failed without stopping it, so further differences
                // for the same kind are still collected.
                ADD_FAILURE() << d;
                ++differences;
            }
        }
    }
}

}  // namespace
}  // namespace valutrix::differential
