/*
 * Drives both back-ends of the extended format with the same operand bits and reports any
 * disagreement as text, and it also generates those operands. Check turns an ExtendedBits pair
 * into an x87 long double and a SoftExtended. It runs one Op on each and compares the result bits,
 * fault names or comparison flags, and an empty string means agreement. Generator::Next first
 * draws general operands through Any, which mixes Special, Value and raw encodings built on
 * Significand, and then replaces them with hard cases aimed at the operation. PrepareX87 must run
 * before Check so the x87 side computes under the expected control word.
 */
#include "extended_differential.h"

#include <algorithm>
#include <bit>
#include <cfenv>
#include <cstdio>

#include "core/exceptions.h"

namespace valutrix::differential {

namespace {

// The explicit integer bit of the 64-bit significand: Canonical sets it in every encoding with a
// nonzero biased exponent and clears it when the exponent is zero.
constexpr std::uint64_t kIntegerBit = std::uint64_t{1} << 63;

// The inverse of an odd a modulo 2^64 (each Newton step doubles the bits).
std::uint64_t InverseModulo2To64(std::uint64_t a) {
    // Any odd a satisfies a*a ≡ 1 mod 8, so a is its own inverse to 3 bits. The five steps take
    // the precision through 6, 12, 24, 48 and 96 bits, which covers all 64, and the uint64_t
    // wrap-around is the reduction modulo 2^64.
    std::uint64_t x = a;  // right to 3 bits
    for (int i = 0; i < 5; ++i) x *= 2 - a * x;
    return x;
}

// 2^-65 modulo an odd b.
std::uint64_t InverseOf2To65(std::uint64_t b) {
    // For odd b, (b >> 1) + 1 equals (b + 1) / 2, and twice that is b + 1 ≡ 1. For example, b = 3
    // gives 2, since 4 mod 3 = 1.
    const Uint128 half = (b >> 1) + 1;  // the inverse of 2
    Uint128 p = 1;
    // Raising the inverse of 2 to the 65th power gives 2^-65. The 128-bit product of p and half,
    // both below 2^64, cannot overflow before the reduction.
    for (int i = 0; i < 65; ++i) p = p * half % b;
    return static_cast<std::uint64_t>(p);
}

// Both operand forms are built from the same two raw fields, with no canonicalization on the way.
long double OnX87(ExtendedBits b) { return MakeX87Extended(b.signExponent, b.significand); }
SoftExtended OnModel(ExtendedBits b) {
    return SoftExtended::FromBits(b.signExponent, b.significand);
}

std::string Hex(ExtendedBits b) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "[%04X %016llX]", b.signExponent,
        static_cast<unsigned long long>(b.significand));
    return buf;
}

std::string Hex(std::uint64_t n) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "%016llX", static_cast<unsigned long long>(n));
    return buf;
}

// One disagreement as a line: the operation, both operands' raw bits, then each back-end's
// outcome. This is enough to replay the exact inputs.
std::string Differs(
    Op op, ExtendedBits a, ExtendedBits b, const std::string& x87, const std::string& model) {
    return std::string(Name(op)) + " of " + Hex(a) + ", " + Hex(b) + ": x87 " + x87 + ", model " +
           model;
}

// The outcome of a faulting operation as text: the value, or the fault.
template <class F>
std::string Outcome(F f) {
    // The result is cast to uint64_t and printed in hex, so two outcomes match only when both the
    // bits and the fault kind agree. An exception of any other type propagates out of Check.
    try {
        return Hex(static_cast<std::uint64_t>(f()));
    } catch (const EOverflow&) {
        return "EOverflow";
    } catch (const EInvalidOp&) {
        return "EInvalidOp";
    }
}

// Packs the five relational results into a fixed five-character string, with '.' for each false
// one. For example, 1 against 2 gives "<l...", equal values give ".l=.g", and operands for which
// every relation is false give ".....".
std::string Comparisons(bool lt, bool le, bool eq, bool gt, bool ge) {
    return std::string{
        lt ? '<' : '.', le ? 'l' : '.', eq ? '=' : '.', gt ? '>' : '.', ge ? 'g' : '.'};
}

}  // namespace

const char* Name(Op op) {
    switch (op) {
        case Op::Product: return "product";
        case Op::Quotient: return "quotient";
        case Op::Sum: return "sum";
        case Op::Difference: return "difference";
        case Op::NarrowToDouble: return "narrowing to double";
        case Op::RoundToInt64: return "rounding to int64";
        case Op::RoundToIntegral: return "rounding to integral";
        case Op::FromDouble: return "from double";
        case Op::FromInt64: return "from int64";
        case Op::FromUint64: return "from uint64";
        case Op::Compare: return "comparison";
    }
    // Reached only for a value cast into Op outside its enumerators.
    return "?";
}

void PrepareX87() {
    // The control word for 64-bit precision, round to nearest and masked faults. The flags are
    // cleared afterwards so that status left by earlier floating-point work is gone before the
    // first comparison.
    LoadX87ControlWord(0x037F);
    std::feclearexcept(FE_ALL_EXCEPT);
}

ExtendedBits Canonical(ExtendedBits bits) {
    // Biased exponent 0 means zero or a subnormal, which has no integer bit. Every other exponent,
    // including 0x7FFF for infinities and NaNs, gets the bit. So {0x7FFF..., 0x3FFF} becomes
    // {0xFFFF..., 0x3FFF}, and {0xFFFF..., 0x0000} becomes {0x7FFF..., 0x0000}.
    if ((bits.signExponent & 0x7FFF) == 0) bits.significand &= ~kIntegerBit;
    else bits.significand |= kIntegerBit;
    return bits;
}

std::string Check(Op op, ExtendedBits a, ExtendedBits b) {
    // Both forms of both operands are built even for the single-operand operations, which ignore
    // b. The conversions read their input straight from a.significand rather than from xa or ma.
    const long double xa = OnX87(a), xb = OnX87(b);
    const SoftExtended ma = OnModel(a), mb = OnModel(b);
    auto same = [&](long double x, SoftExtended m) -> std::string {
        // Equal result bits give the empty string. Otherwise the report carries both results in
        // Hex form.
        if (BitsOf(x) == BitsOf(m)) return {};
        return Differs(op, a, b, Hex(BitsOf(x)), Hex(BitsOf(m)));
    };
    switch (op) {
        case Op::Product: return same(xa * xb, ma * mb);
        case Op::Quotient: return same(xa / xb, ma / mb);
        case Op::Sum: return same(xa + xb, ma + mb);
        case Op::Difference: return same(xa - xb, ma - mb);
        case Op::RoundToIntegral: return same(RoundToIntegral(xa), RoundToIntegral(ma));
        case Op::FromDouble: {
            // The significand field is reinterpreted as the double's bit pattern, so NaN payloads
            // and subnormal doubles arrive exactly as generated.
            const double d = std::bit_cast<double>(a.significand);
            return same(static_cast<long double>(d), SoftExtended(d));
        }
        case Op::FromInt64: {
            // The same 64 bits read as a two's complement integer. For example, 0x8000000000000000
            // is -2^63.
            const auto n = static_cast<std::int64_t>(a.significand);
            return same(static_cast<long double>(n), SoftExtended(n));
        }
        case Op::FromUint64:
            return same(static_cast<long double>(a.significand), SoftExtended(a.significand));
        case Op::NarrowToDouble: {
            // Narrowing is compared twice: once through the checked NarrowToDouble, as a value or
            // a fault name, and once through a plain cast. Both strings must match for agreement.
            const std::string x =
                Outcome([&] { return std::bit_cast<std::uint64_t>(NarrowToDouble(xa)); });
            const std::string m =
                Outcome([&] { return std::bit_cast<std::uint64_t>(NarrowToDouble(ma)); });
            // Without the fault check, an overflow gives the same infinity.
            const std::string xc = Hex(std::bit_cast<std::uint64_t>(static_cast<double>(xa)));
            const std::string mc = Hex(std::bit_cast<std::uint64_t>(static_cast<double>(ma)));
            if (x == m && xc == mc) return {};
            return Differs(op, a, b, x + " " + xc, m + " " + mc);
        }
        case Op::RoundToInt64: {
            const std::string x = Outcome([&] { return RoundToInt64(xa); });
            const std::string m = Outcome([&] { return RoundToInt64(ma); });
            return x == m ? std::string{} : Differs(op, a, b, x, m);
        }
        case Op::Compare: {
            // The same five relations are evaluated on each back-end, so NaN and signed-zero
            // handling must match relation by relation.
            const std::string x = Comparisons(xa<xb, xa <= xb, xa == xb, xa> xb, xa >= xb);
            const std::string m = Comparisons(ma<mb, ma <= mb, ma == mb, ma> mb, ma >= mb);
            return x == m ? std::string{} : Differs(op, a, b, x, m);
        }
    }
    // Reached only for an op outside the enumerators.
    return "unknown operation";
}

// ---- the generator -------------------------------------------------------------

std::uint64_t Generator::Significand() {
    // Random bits shaped by one of eight patterns, with cases 5 to 7 left plain. The integer bit
    // is set at the end in every case, so the result is always a normal significand.
    std::uint64_t s = Bits();
    switch (Below(8)) {
        case 0: s &= ~std::uint64_t{0} << Below(64); break;       // trailing zeros: exact products
        case 1: s |= (std::uint64_t{1} << Below(64)) - 1; break;  // trailing ones: carries
        case 2:
            // The top bit plus at most two more bits, or only one more when both draws pick the
            // same position.
            s = kIntegerBit | std::uint64_t{1} << Below(63) | std::uint64_t{1} << Below(63);
            break;                                          // sparse
        // The top 52 to 64 bits are set; a draw of 0 gives all ones.
        case 3: s = ~std::uint64_t{0} << Below(12); break;  // all ones at the top
        case 4:
            // The low 11 bits are the part below a double's 53-bit significand. 0x400 puts the
            // value exactly halfway, and in one draw of three 0x401 puts it just above.
            s = (s & ~std::uint64_t{0x7FF}) | 0x400 | (Below(3) == 0 ? 1 : 0);
            break;  // double halfway
        default: break;
    }
    return s | kIntegerBit;
}

ExtendedBits Generator::Value(int minUnbiased, int maxUnbiased) {
    // The unbiased exponent is uniform over the range, inclusive at both ends.
    const int e = Between(minUnbiased, maxUnbiased);
    const std::uint16_t sign = Bits() & 1 ? 0x8000 : 0;
    const int biased = e + 16383;
    if (biased <= 0) {
        // A subnormal: the significand shifted down to exponent -16382.
        const int shift = 1 - biased;
        const std::uint64_t s = shift >= 64 ? 1 : Significand() >> shift;
        return {s ? s : 1, sign};
    }
    // Exponents past the top clamp to 2^16383 with field 0x7FFE, so Value never yields infinity
    // and callers may pass ranges beyond either end.
    if (biased >= 0x7FFF) return {kIntegerBit, static_cast<std::uint16_t>(sign | 0x7FFE)};
    return {Significand(), static_cast<std::uint16_t>(sign | biased)};
}

ExtendedBits Generator::Special() {
    const std::uint16_t sign = Bits() & 1 ? 0x8000 : 0;
    // Six equally likely classes with a random sign: zero, infinity, quiet NaN, signalling NaN,
    // subnormal and the largest finite value.
    switch (Below(6)) {
        case 0: return {0, sign};                                                 // zero
        case 1: return {kIntegerBit, static_cast<std::uint16_t>(sign | 0x7FFF)};  // infinity
        case 2:
            // Bit 62 set marks the NaN quiet; half the draws add a random payload below it.
            return {kIntegerBit | std::uint64_t{1} << 62 | (Below(2) ? Bits() >> 2 : 0),
                static_cast<std::uint16_t>(sign | 0x7FFF)};  // quiet NaN
        case 3:
            // The shift by 2 clears bits 63 and 62, and the |1 keeps the payload nonzero, so the
            // result is a NaN and not infinity.
            return {kIntegerBit | ((Bits() >> 2) | 1),
                static_cast<std::uint16_t>(sign | 0x7FFF)};    // signalling
        // A shift of 1 to 63 clears the integer bit; the |1 keeps the value nonzero.
        case 4: return {Bits() >> (1 + Below(63)) | 1, sign};  // subnormal
        default:
            return {
                ~std::uint64_t{0}, static_cast<std::uint16_t>(sign | 0x7FFE)};  // largest finite
    }
}

ExtendedBits Generator::Any() {
    // Sixteen buckets: one each for specials, the bottom exponents, the top exponents and
    // arbitrary bits, and the other twelve for moderate exponents.
    switch (Below(16)) {
        case 0: return Special();
        case 1: return Value(-16445, -16300);  // subnormals and the smallest normals
        case 2: return Value(16300, 16383);    // the largest exponents
        // Any 80-bit pattern, canonicalized so both back-ends read a valid encoding.
        case 3: return Canonical({Bits(), static_cast<std::uint16_t>(Bits())});  // any encoding
        default: return Value(-200, 200);
    }
}

void Generator::Next(Op op, ExtendedBits& a, ExtendedBits& b) {
    // a and b come from Any first, and signA, signB and biasedA are read from those draws. Each
    // case then overwrites one or both operands, and a case whose condition fails keeps the Any
    // operands.
    a = Any();
    b = Any();
    const std::uint16_t signA = a.signExponent & 0x8000, signB = b.signExponent & 0x8000;
    const int biasedA = a.signExponent & 0x7FFF;
    switch (op) {
        case Op::Product:
            if (Below(3) == 0) {
                // Products near either end of the range and into the subnormals.
                const int ea = Between(-16445, 16383);
                a = Value(ea, ea);
                // Picking eb this way makes ea + eb run from -16445 to 16385, so the product spans
                // from below the smallest subnormal to past overflow. Value clamps any eb out of
                // its range.
                const int eb = Between(-16445 - ea, 16383 - ea + 2);
                b = Value(eb, eb);
            } else if (Below(2) == 0) {
                // A factor with a few bits: the product is exact or lies exactly
                // or nearly halfway between two neighbours.
                b = {kIntegerBit | std::uint64_t{1} << Below(63) | (Below(2) ? 1u : 0u),
                    static_cast<std::uint16_t>(signB | (16383 + Between(-64, 64)))};
            } else {
                // Significands whose product ends, below its top 64 bits, in
                // 2^63 + e for a small e: halfway (e = 0) or within a few
                // units of it; with b's top bit forced, within e of exact.
                const std::uint64_t sa = Significand() | 1;
                const std::uint64_t low = kIntegerBit + static_cast<std::uint64_t>(Between(-2, 2));
                // Since sa times InverseModulo2To64(sa) is 1 modulo 2^64, sa * sb is congruent to
                // low, so the low half of the 128-bit product is exactly 2^63 + e.
                const std::uint64_t sb = low * InverseModulo2To64(sa);
                // Exponents within 100 of zero keep the product far from overflow and from the
                // subnormals.
                a = {sa, static_cast<std::uint16_t>(signA | (16383 + Between(-100, 100)))};
                b = {sb | kIntegerBit,
                    static_cast<std::uint16_t>(signB | (16383 + Between(-100, 100)))};
            }
            break;
        case Op::Quotient:
            if (Below(3) == 0) {
                // For an odd divisor b, a = e * 2^-65 mod b makes 2^65 a = b c
                // + e: the quotient a / b = c / 2^65 + e / (2^65 b) lies within
                // a hair of a halfway point (c odd) or of a representable
                // value (c even). Only an a with its top bit set is kept.
                const std::uint64_t sb = Significand() | 1;
                const int e = Between(-3, 3);
                // residue is e modulo sb; for example, e = -2 gives sb - 2.
                const std::uint64_t residue =
                    e < 0 ? sb - static_cast<std::uint64_t>(-e) : static_cast<std::uint64_t>(e);
                // sa = e * 2^-65 mod sb, so 2^65 * sa - e is a multiple of sb.
                const auto sa =
                    static_cast<std::uint64_t>(Uint128{residue} * InverseOf2To65(sb) % sb);
                if (sa & kIntegerBit) {
                    a = {sa, static_cast<std::uint16_t>(signA | (16383 + Between(-300, 300)))};
                    b = {sb, static_cast<std::uint16_t>(signB | (16383 + Between(-300, 300)))};
                }
            } else if (Below(2) == 0) {
                const int ea = Between(-16445, 16383);
                a = Value(ea, ea);
                // eb runs from ea - 16384 to ea + 16445, so ea - eb spans -16445 to 16384, which
                // crosses both the subnormal and the overflow ends of the quotient. The clamp
                // keeps eb inside Value's range.
                const int eb = Between(ea - 16383 - 1, ea + 16445);
                b = Value(
                    std::max(-16445, std::min(eb, 16383)), std::max(-16445, std::min(eb, 16383)));
            }
            break;
        case Op::Sum:
        case Op::Difference:
            // Only a finite normal a is shaped. Biased exponents 0 (zero, subnormal) and 0x7FFF
            // (infinity, NaN) keep b from Any.
            if (biasedA != 0 && biasedA != 0x7FFF) {
                const int ea = biasedA - 16383;
                switch (Below(5)) {
                    case 0:
                        b = a;
                        // Bit 15 of a random draw flips the sign in half the runs, giving x + x or
                        // x - x under either operation.
                        b.signExponent ^= static_cast<std::uint16_t>(Bits() & 0x8000);
                        break;  // x - x
                    case 1:
                        b = a;
                        // Flips some of the low ten bits while the sign and exponent stay, so a -
                        // b cancels to at most ten significant bits.
                        b.significand ^= Below(1024);
                        b.significand |= kIntegerBit;
                        break;  // cancellation
                    case 2: {   // exponents around the significand's width apart
                        // d is 60 to 70, or 122 to 132, so b's bits land around a's rounding bit
                        // or wholly among the sticky bits. The exponent is clamped at the smallest
                        // subnormal.
                        const int d = Between(60, 70) + (Below(2) ? 62 : 0);
                        b = Value(std::max(ea - d, -16445), std::max(ea - d, -16445));
                        break;
                    }
                    // b's exponent is within three of a's, which produces carries and short
                    // alignment shifts.
                    case 3: b = Value(std::max(ea - 3, -16445), std::min(ea + 3, 16383)); break;
                    default: break;
                }
            }
            break;
        case Op::NarrowToDouble:
            switch (Below(4)) {
                case 0: a = Value(1000, 1025); break;    // around the overflow threshold
                // Around the double subnormals, which lie between 2^-1074 and 2^-1022.
                case 1: a = Value(-1080, -1015); break;  // double subnormals
                case 2:
                    // These use unbiased exponent 1023. ~0 << 11 sets the top 53 bits, the largest
                    // double, and ~0 << 10 adds the halfway bit above it. 0xFFFFFFFFFFFFFC00 moved
                    // by -2 to +2 brackets that halfway value.
                    a = {Below(2) ? ~std::uint64_t{0} << (11 - Below(2))
                                  : 0xFFFFFFFFFFFFFC00 - Below(3) + Below(3),
                        static_cast<std::uint16_t>(signA | 0x43FE)};
                    break;
                default: break;
            }
            a = Canonical(a);
            break;
        case Op::RoundToInt64:
        case Op::RoundToIntegral:
            if (Below(4) != 0) {
                // Magnitudes from 2^-3 up to below 2^65, across the int64 limit at 2^63.
                a = Value(-3, 64);
                if (Below(3) == 0) {  // exact halves
                    const int fraction = Between(1, 63);
                    // With exponent 63 - fraction, the low fraction bits are the fractional part.
                    // All of them are cleared except the top one, which makes the fraction exactly
                    // 1/2; for example, fraction 63 gives exactly 1.5.
                    const int e = 63 - fraction;
                    a = {(Significand() & ~((std::uint64_t{1} << fraction) - 1)) |
                             std::uint64_t{1} << (fraction - 1),
                        static_cast<std::uint16_t>(signA | (16383 + e))};
                }
            }
            break;
        case Op::FromDouble: {
            // d is the double's bit pattern, carried in a.significand with exponent field 0, which
            // is how Check reads it.
            std::uint64_t d = Bits();
            switch (Below(4)) {
                case 0: d &= 0x800FFFFFFFFFFFFF; break;  // subnormal doubles and zeros
                case 1:
                    // The exponent field is all ones, so d is a NaN, or an infinity in the half of
                    // the runs that clear the fraction.
                    d |= 0x7FF0000000000000;
                    if (Below(2)) d &= 0xFFF0000000000000;
                    break;  // inf, NaN
                case 2: d &= 0x800FFFFFFFFFFFFF >> Below(53); break;
                default: break;
            }
            a = {d, 0};
            break;
        }
        case Op::FromInt64:
        case Op::FromUint64: {
            // A right shift of 0 to 63 spreads the magnitudes over every bit width.
            std::uint64_t n = Bits() >> Below(64);
            // Powers of two and their neighbours 2^k - 1 and 2^k + 1, formed in wrapping unsigned
            // arithmetic.
            if (Below(4) == 0) n = (std::uint64_t{1} << Below(64)) + Below(3) - 1;
            // The value is negated in two's complement half the time. FromInt64 reads the result
            // as negative, FromUint64 as a large value.
            if (Bits() & 1) n = 0 - n;
            a = {n, 0};
            break;
        }
        case Op::Compare:
            if (Below(3) == 0) {
                b = a;
                // The significand moves by -1, 0 or +1 through unsigned wrap, so b equals a or is
                // adjacent to it, and in half the runs it also has the opposite sign.
                if (Below(2)) b.significand += Below(3) - 1;
                if (Below(2)) b.signExponent ^= 0x8000;
                // The step can break the integer-bit rule. For example, zero minus one gives all
                // ones at exponent 0, and Canonical clears bit 63 there, leaving the largest
                // subnormal.
                b = Canonical(b);
            }
            break;
    }
}

}  // namespace valutrix::differential
