// A non-negative integer of any size, for the tests' exact references: just
// the few operations they need, done the slow, obvious way.
#pragma once

#include <algorithm>
#include <bit>
#include <compare>
#include <cstdint>
#include <string>
#include <vector>

namespace valutrix::testing_support {

// Keeps the value as 32-bit limbs, and the operations leave no zero high limb, so the empty vector
// is zero and equal numbers have equal vectors.
class BigNatural {
public:
    BigNatural() = default;
    explicit BigNatural(std::uint64_t value) {
        // Each turn stores the low 32 bits and drops them, so zero gives no limbs and 2^32 + 3
        // gives {3, 1}.
        for (; value; value >>= 32) limbs_.push_back(static_cast<std::uint32_t>(value));
    }
    // high x 2^64 + low.
    static BigNatural FromWords(std::uint64_t high, std::uint64_t low) {
        // When high is zero the shift does nothing and the result is just low.
        BigNatural n(high);
        n.ShiftLeft(64);
        n.Add(BigNatural(low));
        return n;
    }
    static BigNatural PowerOf(std::uint32_t base, int exponent) {
        // An exponent of zero or below leaves the result at 1.
        BigNatural n(1);
        for (int i = 0; i < exponent; ++i) n.MultiplyBy(base);
        return n;
    }

    void MultiplyBy(std::uint32_t m) {
        std::uint64_t carry = 0;
        for (auto& limb : limbs_) {
            // The product plus carry stays below 2^64, since (2^32 - 1)^2 + (2^32 - 1) < 2^64; the
            // carry left over becomes the next limb.
            const std::uint64_t t = std::uint64_t{limb} * m + carry;
            limb = static_cast<std::uint32_t>(t);
            carry = t >> 32;
        }
        if (carry) limbs_.push_back(static_cast<std::uint32_t>(carry));
        // Multiplying by zero makes every limb zero, and Trim then empties the vector.
        Trim();
    }
    // Divides by d (nonzero), returning the remainder.
    std::uint32_t DivideBy(std::uint32_t d) {
        std::uint64_t rest = 0;
        // Working from the top limb down keeps rest below d, so each quotient limb fits in 32
        // bits.
        for (auto it = limbs_.rbegin(); it != limbs_.rend(); ++it) {
            const std::uint64_t t = rest << 32 | *it;
            *it = static_cast<std::uint32_t>(t / d);
            rest = t % d;
        }
        Trim();
        return static_cast<std::uint32_t>(rest);
    }
    // The number written in decimal digits ("" for zero).
    static BigNatural FromDecimal(const std::string& digits) {
        BigNatural n;
        // Horner's rule: "12" gives 0 × 10 + 1 = 1, then 1 × 10 + 2 = 12; characters that are not
        // digits are not checked.
        for (const char c : digits) {
            n.MultiplyBy(10);
            n.Add(BigNatural(static_cast<std::uint64_t>(c - '0')));
        }
        return n;
    }
    void ShiftLeft(int bits) {
        if (limbs_.empty()) return;
        // Whole limbs are inserted at the bottom, leaving a shift of 1 to 31 bits, because a shift
        // by 32 would be undefined.
        for (; bits >= 32; bits -= 32) limbs_.insert(limbs_.begin(), 0);
        if (bits == 0) return;
        std::uint32_t carry = 0;
        for (auto& limb : limbs_) {
            const std::uint32_t next = limb >> (32 - bits);
            limb = limb << bits | carry;
            carry = next;
        }
        if (carry) limbs_.push_back(carry);
    }
    void Add(const BigNatural& other) {
        // The shorter operand is padded with zero limbs; a final carry adds one limb.
        if (other.limbs_.size() > limbs_.size()) limbs_.resize(other.limbs_.size(), 0);
        std::uint64_t carry = 0;
        for (std::size_t i = 0; i < limbs_.size(); ++i) {
            const std::uint64_t t =
                std::uint64_t{limbs_[i]} + (i < other.limbs_.size() ? other.limbs_[i] : 0) + carry;
            limbs_[i] = static_cast<std::uint32_t>(t);
            carry = t >> 32;
        }
        if (carry) limbs_.push_back(static_cast<std::uint32_t>(carry));
    }
    // The number of bits, 0 for zero.
    int BitLength() const {
        // Limbs {0, 1} hold 2^32, which gives 64 - 31 = 33 bits.
        return limbs_.empty()
                   ? 0
                   : static_cast<int>(32 * limbs_.size()) - std::countl_zero(limbs_.back());
    }
    // Bit i, bit 0 the lowest; false outside the number.
    bool Bit(int i) const {
        if (i < 0 || static_cast<std::size_t>(i / 32) >= limbs_.size()) return false;
        return (limbs_[static_cast<std::size_t>(i / 32)] >> (i % 32)) & 1u;
    }
    // The decimal digits, "0" for zero.
    std::string Decimal() const {
        std::vector<std::uint32_t> n = limbs_;
        std::string digits;
        // Divides a copy by 10 until it is empty, collecting the remainders lowest first; they are
        // reversed at the end.
        while (!n.empty()) {
            std::uint64_t rest = 0;
            for (auto it = n.rbegin(); it != n.rend(); ++it) {
                const std::uint64_t t = rest << 32 | *it;
                *it = static_cast<std::uint32_t>(t / 10);
                rest = t % 10;
            }
            digits += static_cast<char>('0' + rest);
            while (!n.empty() && n.back() == 0) n.pop_back();
        }
        if (digits.empty()) digits = "0";
        std::reverse(digits.begin(), digits.end());
        return digits;
    }

    friend std::strong_ordering operator<=>(const BigNatural& a, const BigNatural& b) {
        // Comparing limb counts first is valid only because no number has a zero high limb.
        if (a.limbs_.size() != b.limbs_.size()) return a.limbs_.size() <=> b.limbs_.size();
        for (std::size_t i = a.limbs_.size(); i-- > 0;)
            if (a.limbs_[i] != b.limbs_[i]) return a.limbs_[i] <=> b.limbs_[i];
        return std::strong_ordering::equal;
    }
    friend bool operator==(const BigNatural& a, const BigNatural& b) {
        // Plain vector equality works because both sides are trimmed.
        return a.limbs_ == b.limbs_;
    }

private:
    void Trim() {
        while (!limbs_.empty() && limbs_.back() == 0) limbs_.pop_back();
    }
    std::vector<std::uint32_t> limbs_;  // least significant first, no leading zero limb
};

}  // namespace valutrix::testing_support
