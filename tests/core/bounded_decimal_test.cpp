// The bounded decimal reader: integer arithmetic alone, and where it decides,
// exactly the double a correctly rounding reader gives. The reference is
// glibc's strtod in the C locale, which rounds correctly; the readers are
// checked alone on the scanned text and through ReadLocaleNumber, which falls
// back to the full reader where the bounded one does not decide.
#include <gtest/gtest.h>
#include <locale.h>

#include <algorithm>
#include <bit>
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "big_natural.h"
#include "core/locale_number.h"
#include "core/variant.h"
#include "decimal_texts.h"

namespace valutrix {
namespace {

using testing_support::BigNatural;
using testing_support::RandomDecimalDigits;
using testing_support::ScannedText;

const NumberConventions kPlain{".", "", false};  // the test texts are C-locale texts

// The bounded reader on a scanned text, in the rounding mode in force.
DecimalRead Bounded(const ScannedText& t, double& value) {
    return ReadBoundedAmount(t.number, std::fegetround() == FE_TONEAREST, value);
}

// The bits of the double that `text` rounds to, or nothing when it rounds
// beyond the largest double.
std::optional<std::uint64_t> Reference(const std::string& text) {
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    const double value = strtod_l(text.c_str(), nullptr, cLocale);
    if (std::isinf(value)) return std::nullopt;
    return std::bit_cast<std::uint64_t>(value);
}

std::string Shown(const std::string& text) {
    return text.size() <= 80 ? text
                             : text.substr(0, 60) + "...(" + std::to_string(text.size()) + ")";
}

// Whether the bounded reader must decide a text, must leave it to the full
// reader, or may do either.
enum class Fast { kDecides, kDefers, kEither };

// Both readers against the reference; `decided` counts the texts the bounded
// reader decided.
testing::AssertionResult MatchesReference(
    const std::string& text, Fast fast = Fast::kEither, int* decided = nullptr) {
    const auto want = Reference(text);
    const ScannedText scanned(text);
    if (!scanned.scanned) return testing::AssertionFailure() << Shown(text) << ": not scanned";
    double value = -12345;
    const DecimalRead got = Bounded(scanned, value);
    if (got == DecimalRead::kValue && (!want || std::bit_cast<std::uint64_t>(value) != *want)) {
        return testing::AssertionFailure() << Shown(text) << ": bounded reader gives " << value;
    }
    if (got == DecimalRead::kOverflow && want)
        return testing::AssertionFailure() << Shown(text) << ": bounded reader overflows";
    if (fast == Fast::kDecides && got == DecimalRead::kUndecided)
        return testing::AssertionFailure() << Shown(text) << ": bounded reader does not decide";
    if (fast == Fast::kDefers && got != DecimalRead::kUndecided)
        return testing::AssertionFailure() << Shown(text) << ": bounded reader decides";
    if (decided && got != DecimalRead::kUndecided) ++*decided;

    // The whole reader, which must decide every text itself while rounding
    // to nearest, without the C library.
    double exact = -12345;
    const DecimalRead all = ReadDecimal(scanned.number, exact);
    if (all == DecimalRead::kUndecided)
        return testing::AssertionFailure() << Shown(text) << ": exact reader does not decide";
    if (all == DecimalRead::kValue && (!want || std::bit_cast<std::uint64_t>(exact) != *want))
        return testing::AssertionFailure() << Shown(text) << ": exact reader gives " << exact;
    if (all == DecimalRead::kOverflow && want)
        return testing::AssertionFailure() << Shown(text) << ": exact reader overflows";

    double whole = -12345;
    const std::uint32_t status = ReadLocaleNumber(text, kPlain, whole);
    if (!want) {
        if (status != kStatusOverflow)
            return testing::AssertionFailure() << Shown(text) << ": status " << status;
    } else if (status != kStatusOk || std::bit_cast<std::uint64_t>(whole) != *want) {
        return testing::AssertionFailure()
               << Shown(text) << ": status " << status << " value " << whole;
    }
    return testing::AssertionSuccess();
}

// The exact decimal text of the point halfway between the positive finite
// double with bits `bits` and the next one up (2^1024 above the largest),
// as digits and a decimal exponent.
struct Decimal {
    std::string digits;
    int exponent;
    std::string Text() const { return digits + "e" + std::to_string(exponent); }
};

Decimal HalfwayAbove(std::uint64_t bits) {
    const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
    const int biased = static_cast<int>(bits >> 52);
    // The double is m x 2^e; the point halfway up is (2m + 1) x 2^(e - 1).
    const std::uint64_t m = biased ? fraction | std::uint64_t{1} << 52 : fraction;
    const int e = (biased ? biased : 1) - 1075;
    BigNatural n(2 * m + 1);
    const int twos = e - 1;
    if (twos >= 0) {
        n.ShiftLeft(twos);
        return {n.Decimal(), 0};
    }
    for (int i = 0; i < -twos; ++i) n.MultiplyBy(5);  // x 5^k / 10^k = x 2^-k
    return {n.Decimal(), twos};
}

// The decimal one unit of the last digit below `digits` (not zero).
std::string OneBelow(std::string digits) {
    std::size_t i = digits.size();
    while (digits[--i] == '0') digits[i] = '9';
    --digits[i];
    return digits;
}

// Just above and just below a halfway point, `tail` digits further on.
std::string JustAbove(const Decimal& d, int tail) {
    return d.digits + std::string(static_cast<std::size_t>(tail - 1), '0') + "1e" +
           std::to_string(d.exponent - tail);
}
std::string JustBelow(const Decimal& d, int tail) {
    return OneBelow(d.digits) + std::string(static_cast<std::size_t>(tail), '9') + "e" +
           std::to_string(d.exponent - tail);
}

std::uint64_t BitsOf(double x) { return std::bit_cast<std::uint64_t>(x); }

TEST(BoundedDecimal, HardCases) {
    // 2^-1075, half the least subnormal, in all its digits.
    const std::string leastHalf =
        "2."
        "470328229206232720882843964341106861825299013071623822127928412503377536351043759326499181"
        "808179961898982823477228588654633283551779698981993873980053909390631503565951557022639229"
        "085839244910518443593180284993653615250031937045767824921936562366986365848075700158576926"
        "990370631192827955855133292783433840935197801553124659726357957462276646527282722005637400"
        "648549997709659947045402082816622623785739345073633900796776193057750674017632467360096895"
        "134053553745851666113422376667860416215968046191446729184030053005753084904876539171138659"
        "164623952491262365388187963623937328042389101867234849766823508986338858792562830275599565"
        "752445550725518931369083625477918694866799496832404970582102851318545139621383772282614543"
        "7693412532098591327667236328125";
    // The largest double's rounding limit, 2^1024 - 2^970, in all its digits.
    const std::string maxLimit =
        "179769313486231580793728971405303415079934132710037826936173778980444968292764750946649017"
        "977587207096330286416692887910946555547851940402630657488671505820681908902000708383676273"
        "854845817711531764475730270069855571366959622842914819860834936475292719074168444365510704"
        "342711559699508093042880177904174497792";
    const std::string threes = "0." + std::string(32760, '3');
    std::string longDigits = "1.";
    for (int i = 0; i < 800; ++i) longDigits += static_cast<char>('0' + (i * 7 + 3) % 10);
    const std::pair<std::string, Fast> cases[] = {
        // Halfway between 2^53 and 2^53 + 2, and its neighbours: the exact
        // ties are exact products, which the reader rounds itself.
        {"9007199254740993", Fast::kDecides},
        {"9007199254740995", Fast::kDecides},
        // Just beyond it either way, the interval of the first 19 digits
        // reaches the tie.
        {"9007199254740993.0000000000000000001", Fast::kDefers},
        {"9007199254740992.9999999999999999999", Fast::kDefers},
        {"9007199254740993.00000000000000000000000000001", Fast::kDefers},
        {"9007199254740992.99999999999999999999999999999", Fast::kDefers},
        {"9007199254740993.001", Fast::kDecides},
        {"9007199254740992.999", Fast::kDecides},
        // Ties whose power of ten is inexact, to the even double below and above.
        {"4503599627370496.5", Fast::kDefers},
        {"4503599627370497.5", Fast::kDefers},
        {"-4503599627370497.5", Fast::kDefers},
        {"45035996273704975e-1", Fast::kDefers},
        {"4.5035996273704965e15", Fast::kDefers},
        {"9007199254740993e-22", Fast::kEither},
        {"2.5e-1", Fast::kDecides},
        {"1.00000000000000011102230246251565404236316680908203125", Fast::kDefers},
        {"1.00000000000000033306690738754696212708950042724609375", Fast::kDefers},
        {"1.00000000000000011102230246251565404236316680908203125" + std::string(800, '0') + "1",
            Fast::kDefers},
        {"1.00000000000000011102230246251565404236316680908203124" + std::string(800, '9'),
            Fast::kDefers},
        {"18446744073709551615", Fast::kDecides},
        {"18446744073709551616", Fast::kDecides},
        // The largest double and its rounding limit, 2^1024 - 2^970.
        {"1.7976931348623157e308", Fast::kDecides},
        {"1.7976931348623158e308", Fast::kDecides},
        {"1.797693134862315807e308", Fast::kDecides},
        {"1.797693134862315808e308", Fast::kEither},
        {"1.797693134862315807937289714053034150799341327710419659e308", Fast::kEither},
        {"1."
         "79769313486231580793728971405303415079934132710037826936173778980444968292764750946647368"
         "17905e308",
            Fast::kEither},
        {"-1.797693134862315807937289714053034150799e308", Fast::kEither},
        {"1.797693134862315807937289714053e308", Fast::kEither},
        {OneBelow(maxLimit) + std::string(40, '9') + "e-40", Fast::kDefers},
        {maxLimit, Fast::kDefers},
        {maxLimit + "." + std::string(60, '0') + "1", Fast::kDefers},
        {"1.8e308", Fast::kEither},
        {"9.999999999999999999e308", Fast::kEither},
        {"1e309", Fast::kDecides},
        {"-1e309", Fast::kDecides},
        {"0.00001e314", Fast::kDecides},
        {"123456789012345678901234567890e300", Fast::kDecides},
        {"1e400", Fast::kDecides},
        // The least normal double and the subnormals below it.
        {"2.2250738585072014e-308", Fast::kDecides},
        {"2.2250738585072013e-308", Fast::kEither},
        // Subnormals round at their own precision; the least of them, half
        // of it (to zero below, to it above), the largest, and the carry
        // into the least normal.
        {"2.2250738585072011e-308", Fast::kDecides},
        {"4.9406564584124654e-324", Fast::kEither},
        {"-4.9406564584124654e-324", Fast::kEither},
        {"2.4703282292062327e-324", Fast::kEither},
        {"2.4703282292062328e-324", Fast::kEither},
        {"-2.4703282292062327e-324", Fast::kEither},
        {leastHalf + "e-324", Fast::kDefers},
        {leastHalf + std::string(26, '0') + "1e-324", Fast::kDefers},
        {OneBelow(leastHalf) + std::string(27, '9') + "e-324", Fast::kDefers},
        {"7.4109846876186982e-324", Fast::kDecides},
        {"2.2250738585072009e-308", Fast::kDecides},
        {"2.225073858507201e-308", Fast::kDecides},
        {"2.2250738585072012e-308", Fast::kDecides},
        {"1e-325", Fast::kDecides},
        {"-1e-400", Fast::kDecides},
        // 0.1, 0.2, 0.3 and their neighbours.
        {"0.1", Fast::kDecides},
        {"0.2", Fast::kDecides},
        {"0.3", Fast::kDecides},
        {"0.30000000000000004", Fast::kDecides},
        {"0.1000000000000000055511151231257827", Fast::kDecides},
        {"0.1000000000000000055511151231257827021181583404541015625", Fast::kDecides},
        {"0.29999999999999998889776975374843459576368331909179687", Fast::kDecides},
        {"-0.20000000000000001110223024625156540423631668090820312", Fast::kDecides},
        // Long fractions and long digit strings.
        {threes, Fast::kDecides},
        {longDigits, Fast::kDecides},
        {longDigits + "e-300", Fast::kDecides},
        {"1936.2700000000000000000000000000000000000000000000000001", Fast::kDecides},
        {"0.000516456899089383707850294225805284", Fast::kDecides},
        // Leading zeros and exponents that cancel long digit strings.
        {"0000000000000000000000000012345678901234567890123", Fast::kDecides},
        {"0.000000000000000000000000001234567890123456789012e27", Fast::kDecides},
        {"123456789012345678901234567890e-29", Fast::kDecides},
        {"1" + std::string(400, '0') + "e-400", Fast::kDecides},
        {"0." + std::string(300, '0') + "1234567890123456789012e301", Fast::kDecides},
        // Zeros keep their sign.
        {"0", Fast::kDecides},
        {"-0", Fast::kDecides},
        {"-0.000e99", Fast::kDecides},
    };
    for (const auto& [text, fast] : cases) EXPECT_TRUE(MatchesReference(text, fast));

    double value = 0;
    ASSERT_EQ(Bounded(ScannedText("9007199254740993"), value), DecimalRead::kValue);
    EXPECT_EQ(value, 9007199254740992.0);
    ASSERT_EQ(Bounded(ScannedText("9007199254740995"), value), DecimalRead::kValue);
    EXPECT_EQ(value, 9007199254740996.0);
    ASSERT_EQ(Bounded(ScannedText("1.7976931348623158e308"), value), DecimalRead::kValue);
    EXPECT_EQ(value, std::numeric_limits<double>::max());
    ASSERT_EQ(Bounded(ScannedText("-0"), value), DecimalRead::kValue);
    EXPECT_TRUE(std::signbit(value) && value == 0);
    // What is not a number never reaches the reader: the scan refuses it.
    EXPECT_FALSE(ScannedText("1e").scanned);
    EXPECT_FALSE(ScannedText("").scanned);
}

TEST(BoundedDecimal, HalfwayPointsOfSpecialDoubles) {
    const double doubles[] = {0.0, 1.0, 0.1, 0.2, 0.3, 1936.27, 9007199254740992.0, 1e23,
        std::numeric_limits<double>::max(), std::numeric_limits<double>::min(),
        std::nextafter(std::numeric_limits<double>::min(), 0.0),
        std::numeric_limits<double>::denorm_min(), 5e-324 * 3, 1e-300, 1e300};
    for (const double d : doubles) {
        const Decimal half = HalfwayAbove(BitsOf(d));
        SCOPED_TRACE(Shown(half.Text()));
        EXPECT_TRUE(MatchesReference(half.Text()));
        EXPECT_TRUE(MatchesReference("-" + half.Text()));
        for (const int tail : {1, 5, 20, 60, 300, 800}) {
            EXPECT_TRUE(MatchesReference(JustAbove(half, tail)));
            EXPECT_TRUE(MatchesReference(JustBelow(half, tail)));
        }
    }
}

TEST(BoundedDecimal, MatchesACorrectReaderOnRandomTexts) {
    std::mt19937_64 draw(20261217);
    int decided = 0, tried = 0;
    for (int i = 0; i < 200000; ++i) {
        std::string text = RandomDecimalDigits(draw, 40);
        int exponent = 0;
        switch (draw() % 4) {
            case 0: break;
            case 1: exponent = static_cast<int>(draw() % 61) - 30; break;
            case 2: exponent = static_cast<int>(draw() % 691) - 360; break;
            default: exponent = static_cast<int>(draw() % 40) + (draw() % 2 ? 290 : -345); break;
        }
        if (exponent != 0) text += "e" + std::to_string(exponent);
        ASSERT_TRUE(MatchesReference(text, Fast::kEither, &decided));
        ++tried;
    }
    // Only texts near a halfway point, near the ends of the normal range or
    // beyond 10^-308 go to the full reader: a small share of these.
    EXPECT_GT(decided, tried * 9 / 10);

    // The halfway points of random doubles, exactly and with a tail of 1 to
    // 30 digits either side, some of 31 to 800; a quarter of them subnormal
    // and an eighth in the top binade.
    for (int i = 0; i < 20000; ++i) {
        std::uint64_t bits = draw() & ~(std::uint64_t{1} << 63);
        switch (i % 8) {
            case 0:
            case 1: bits &= (std::uint64_t{1} << 52) - 1; break;
            case 2: bits |= std::uint64_t{0x7FE} << 52; break;
            default: break;
        }
        if (bits >> 52 == 0x7FF) continue;
        const Decimal half = HalfwayAbove(bits);
        const std::string sign = draw() % 2 ? "-" : "";
        const int tail = 1 + static_cast<int>(draw() % (i % 16 == 15 ? 800 : 30));
        ASSERT_TRUE(MatchesReference(sign + half.Text()));
        ASSERT_TRUE(MatchesReference(sign + JustAbove(half, tail)));
        ASSERT_TRUE(MatchesReference(sign + JustBelow(half, tail)));
    }
}

TEST(BoundedDecimal, DecidesOnlyWhenRoundingToNearest) {
    for (const int mode : {FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO}) {
        std::fesetround(mode);
        double value = 7;
        const DecimalRead tenth = Bounded(ScannedText("0.10000000000000000000001"), value);
        const DecimalRead huge = Bounded(ScannedText("1e400"), value);
        const DecimalRead tiny = Bounded(ScannedText("1e-400"), value);
        const double untouched = value;
        const DecimalRead zero = Bounded(ScannedText("-0.0"), value);
        double other = 7;
        const DecimalRead halfway = ReadDecimal(ScannedText("4503599627370496.5").number, other);
        const DecimalRead subnormal = ReadDecimal(ScannedText("5e-324").number, other);
        std::fesetround(FE_TONEAREST);
        EXPECT_EQ(halfway, DecimalRead::kUndecided);
        EXPECT_EQ(subnormal, DecimalRead::kUndecided);
        EXPECT_EQ(other, 7);
        EXPECT_EQ(tenth, DecimalRead::kUndecided);
        EXPECT_EQ(huge, DecimalRead::kUndecided);
        EXPECT_EQ(tiny, DecimalRead::kUndecided);
        EXPECT_EQ(untouched, 7);
        EXPECT_EQ(zero, DecimalRead::kValue);
        EXPECT_TRUE(std::signbit(value) && value == 0);
    }
}

// The sign of x - d, exactly, for x = -1^negative x digits x 10^power and a
// finite double d.
int CompareWithDouble(bool negative, const std::string& digits, int power, double d) {
    const BigNatural x = BigNatural::FromDecimal(digits);
    const bool xZero = x == BigNatural(0);
    if (xZero || d == 0) {
        if (xZero && d == 0) return 0;
        if (xZero) return d < 0 ? 1 : -1;
        return negative ? -1 : 1;
    }
    if (negative != std::signbit(d)) return negative ? -1 : 1;
    // |d| = m x 2^e; both sides made whole, then the twos taken out of the
    // side with fewer.
    const std::uint64_t bits = BitsOf(std::fabs(d));
    const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
    const int biased = static_cast<int>(bits >> 52);
    BigNatural left = x, right(biased ? fraction | std::uint64_t{1} << 52 : fraction);
    int leftTwos = 0, rightTwos = (biased ? biased : 1) - 1075;
    if (power >= 0) {
        for (int i = 0; i < power; ++i) left.MultiplyBy(5);
        leftTwos = power;
    } else {
        for (int i = 0; i < -power; ++i) right.MultiplyBy(5);
        rightTwos -= power;
    }
    const int common = std::min(leftTwos, rightTwos);
    left.ShiftLeft(leftTwos - common);
    right.ShiftLeft(rightTwos - common);
    const int order = left < right ? -1 : left == right ? 0 : 1;
    return negative ? -order : order;
}

// In the other rounding modes the chain leaves every nonzero number to the C
// library, which must round it in that mode: upwards to the least double at
// or above the value, downwards to the greatest at or below it, towards zero
// to the greatest magnitude at or below its magnitude.
TEST(LibraryDecimal, RoundsInEveryDirectedMode) {
    std::mt19937_64 draw(20020101);
    std::vector<std::string> texts = {"0.1", "-0.1", "61898.10653425717e-152", "1936.27",
        "9007199254740993", "4503599627370496.5", "2.4703282292062328e-324", "1e-400", "-0"};
    for (int i = 0; i < 3000; ++i) {
        // Values from below the least subnormal up to about 10^299.
        texts.push_back(RandomDecimalDigits(draw, 40) + "e" +
                        std::to_string(static_cast<int>(draw() % 601) - 340));
    }
    for (const int mode : {FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO}) {
        for (const std::string& text : texts) {
            const ScannedText scanned(text);
            ASSERT_TRUE(scanned.scanned) << text;
            const ExactAmount& n = scanned.number;
            std::string digits(n.integerDigits);
            digits += n.fractionDigits;
            const auto power =
                static_cast<int>(n.exponent - static_cast<long long>(n.fractionDigits.size()));
            double value = -12345;
            std::fesetround(mode);
            const DecimalRead read = ReadScannedNumber(n, value);
            std::fesetround(FE_TONEAREST);
            ASSERT_EQ(read, DecimalRead::kValue) << text;
            // Rounded down, the value is at or below x and the next double
            // above it beyond x; rounded up, the other way round.
            const bool roundedDown = mode == FE_DOWNWARD || (mode == FE_TOWARDZERO && !n.negative);
            const double inf = std::numeric_limits<double>::infinity();
            const double beyond = std::nextafter(value, roundedDown ? inf : -inf);
            const int atValue = CompareWithDouble(n.negative, digits, power, value);
            const int atBeyond = CompareWithDouble(n.negative, digits, power, beyond);
            if (roundedDown) {
                EXPECT_TRUE(atValue >= 0 && atBeyond < 0) << text << " " << mode;
            } else {
                EXPECT_TRUE(atValue <= 0 && atBeyond > 0) << text << " " << mode;
            }
        }
    }
}

}  // namespace
}  // namespace valutrix
