#include "core/decimal_tie.h"

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/round_to_even.h"

namespace valutrix {

namespace {

// A natural number of any size in 32-bit limbs, least significant first:
// just what the comparison with a halfway point needs.
class Natural {
public:
    explicit Natural(std::uint64_t n) {
        for (; n; n >>= 32) limbs_.push_back(static_cast<std::uint32_t>(n));
    }
    // this = this x m + add.
    void MultiplyAdd(std::uint32_t m, std::uint32_t add) {
        std::uint64_t carry = add;
        for (auto& limb : limbs_) {
            const std::uint64_t t = std::uint64_t{limb} * m + carry;
            limb = static_cast<std::uint32_t>(t);
            carry = t >> 32;
        }
        if (carry) limbs_.push_back(static_cast<std::uint32_t>(carry));
    }
    void MultiplyByPowerOfFive(long long k) {
        constexpr std::uint32_t kFive13 = 1220703125;  // 5^13 < 2^32
        for (; k >= 13; k -= 13) MultiplyAdd(kFive13, 0);
        std::uint32_t rest = 1;
        for (; k > 0; --k) rest *= 5;
        MultiplyAdd(rest, 0);
    }
    void ShiftLeft(long long bits) {
        const auto words = static_cast<std::size_t>(bits / 32);
        const int s = static_cast<int>(bits % 32);
        const std::size_t n = limbs_.size();
        limbs_.resize(n + words + 1);
        // From the top down, so that every limb is read before it is written.
        for (std::size_t i = n; i-- > 0;) {
            const std::uint64_t moved = std::uint64_t{limbs_[i]} << s;
            limbs_[i + words + 1] |= static_cast<std::uint32_t>(moved >> 32);
            limbs_[i + words] = static_cast<std::uint32_t>(moved);
        }
        for (std::size_t i = 0; i < words && i < n; ++i) limbs_[i] = 0;
        if (limbs_.back() == 0) limbs_.pop_back();
    }
    // Negative, zero or positive as a is below, equal to or above b; both
    // without leading zero limbs, as every operation here leaves them.
    friend int Compare(const Natural& a, const Natural& b) {
        if (a.limbs_.size() != b.limbs_.size()) return a.limbs_.size() < b.limbs_.size() ? -1 : 1;
        for (std::size_t i = a.limbs_.size(); i-- > 0;) {
            if (a.limbs_[i] != b.limbs_[i]) return a.limbs_[i] < b.limbs_[i] ? -1 : 1;
        }
        return 0;
    }

private:
    std::vector<std::uint32_t> limbs_;
};

}  // namespace

DecimalRead BreakTie(const ExactAmount& amount, const RoundingCandidate& candidate, double& value) {
    constexpr std::size_t kDecidingDigits = 800;
    const std::size_t first = FirstSignificantDigit(amount);
    const std::size_t count = amount.DigitCount();
    const std::size_t end = count - first > kDecidingDigits ? first + kDecidingDigits : count;
    Natural digits(0);
    for (std::size_t i = first; i < end;) {
        // Up to nine digits at a time: 10^9 < 2^32.
        std::uint32_t chunk = 0, scale = 1;
        for (int k = 0; k < 9 && i < end; ++k, ++i) {
            chunk = chunk * 10 + amount.DigitAt(i);
            scale *= 10;
        }
        digits.MultiplyAdd(scale, chunk);
    }
    long long p = amount.WeightOf(end - 1);
    bool tail = false;
    for (std::size_t j = end; j < count && !tail; ++j) tail = amount.DigitAt(j) != 0;
    if (tail) {
        digits.MultiplyAdd(10, 1);
        --p;
    }
    // digits x 10^p against (2 kept + 1) x 2^(unit - 1): both sides times
    // 10^-p where p < 0, then the twos taken out of the side with fewer.
    Natural halfway(2 * candidate.kept + 1);
    long long digitTwos = 0, halfwayTwos = candidate.unit - 1;
    if (p >= 0) {
        digits.MultiplyByPowerOfFive(p);
        digitTwos = p;
    } else {
        halfway.MultiplyByPowerOfFive(-p);
        halfwayTwos -= p;
    }
    if (digitTwos > halfwayTwos) {
        digits.ShiftLeft(digitTwos - halfwayTwos);
    } else {
        halfway.ShiftLeft(halfwayTwos - digitTwos);
    }
    // The comparison as the sign of a remainder against a half of 0.
    const int order = Compare(digits, halfway);
    const bool up = RoundsUpToEven(order, 0, candidate.kept);
    return StoreDouble(candidate.kept + up, candidate.unit, amount.negative, value);
}

}  // namespace valutrix
