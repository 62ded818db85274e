// Writes a deterministic corpus of amount texts, one per line, for comparing
// two builds of valutrix-convert byte for byte:
//
//   amount-texts --to-euro|--to-lire --mark ,|. [--count N] [--seed S]
//
// The texts mix what people type (whole amounts, cents, blanks, signs, the
// locale's grouping) with the forms that exercise every rounding and fault of
// the arithmetic: long mantissas that round step by step, exponents across
// the whole extended range, amounts around the invalid-operation and overflow
// limits of each direction, tiny and subnormal values, and amounts whose
// conversion lies on or next to a rounding tie. Magnitudes are aimed at the
// limits of the chosen direction; the decimal mark is the one the converter
// will run with, so most texts are readable and reach the arithmetic.
//
// Only integer arithmetic and a generator of our own make the texts, and
// every draw is a statement of its own (the order in which the operands of
// one expression are evaluated is up to the compiler), so the same arguments
// give the same bytes on every processor and compiler.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "core/uint128.h"

namespace {

using valutrix::MultiplyWide;
using valutrix::Uint128;

// splitmix64: small, fast and fully specified.
class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}

    std::uint64_t Next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15u);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
        return z ^ (z >> 31);
    }

    // A number in [0, n), n > 0.
    std::uint64_t Below(std::uint64_t n) {
        return static_cast<std::uint64_t>(MultiplyWide(Next(), n) >> 64);
    }

    // A count or an index in [0, n), n > 0: the same draw as Below.
    std::size_t Size(std::size_t n) { return static_cast<std::size_t>(Below(n)); }

    // A number in [lo, hi].
    long Between(long lo, long hi) {
        return lo + static_cast<long>(Below(static_cast<std::uint64_t>(hi - lo) + 1));
    }

    bool OneIn(std::uint64_t n) { return Below(n) == 0; }

    char Digit() { return static_cast<char>('0' + Below(10)); }

    std::string Digits(std::size_t n) {
        std::string s;
        for (std::size_t i = 0; i < n; ++i) s += Digit();
        return s;
    }

    // n digits, the first not zero.
    std::string Significant(std::size_t n) {
        if (n == 0) return {};
        std::string s(1, static_cast<char>('1' + Below(9)));
        return s + Digits(n - 1);
    }

    template <class T>
    const T& Pick(const std::vector<T>& v) {
        return v[Size(v.size())];
    }

private:
    std::uint64_t state_;
};

std::string ToDecimal(Uint128 v) {
    if (v == 0) return "0";
    std::string s;
    while (v) {
        s.insert(s.begin(), static_cast<char>('0' + static_cast<int>(v % 10)));
        v /= 10;
    }
    return s;
}

enum class Direction { ToEuro, ToLire };

class Corpus {
public:
    Corpus(Direction direction, char mark, std::uint64_t seed)
        : direction_(direction), mark_(mark), other_(mark == ',' ? '.' : ','), random_(seed) {}

    // The next text; now and then with a Windows line end, which the
    // converter drops.
    std::string Next() {
        std::string text = Text();
        if (random_.OneIn(50)) text += '\r';
        return text;
    }

private:
    std::string Text() {
        // Weights of the families, in parts of 1000.
        const std::uint64_t r = random_.Below(1000);
        if (r < 90) return Integer();
        if (r < 200) return Decimal();
        if (r < 280) return Long();
        if (r < 400) return Exponent();
        if (r < 480) return NearLimit();
        if (r < 560) return Halfway();
        if (r < 610) return Tiny();
        if (r < 680) return Blanks(Plain());
        if (r < 720) return Signs();
        if (r < 780) return Grouped();
        if (r < 860) return Unreadable();
        if (r < 940) return Scramble();
        return Magnitude();
    }

    std::string Sign() {
        switch (random_.Below(8)) {
            case 0: return "-";
            case 1: return "+";
            default: return "";
        }
    }

    // The significant digits `digits` of a value 0.digits x 10^point, written
    // out in a plain or an exponent form chosen at random.
    std::string Render(const std::string& digits, long point) {
        std::string mantissa;
        long exponent = 0;
        const std::uint64_t form = random_.Below(4);
        if (form == 0 && point >= -40 && point <= 60) {
            mantissa = Place(digits, point);
        } else if (form == 1) {
            // d,ddd E(point - 1)
            mantissa = Place(digits, 1);
            exponent = point - 1;
        } else if (form == 2) {
            // all digits before the mark
            mantissa = digits;
            exponent = point - static_cast<long>(digits.size());
        } else {
            const long at = random_.Between(-3, static_cast<long>(digits.size()) + 3);
            mantissa = Place(digits, at);
            exponent = point - at;
        }
        if (form == 0 && point >= -40 && point <= 60) return mantissa;
        return mantissa + ExponentPart(exponent);
    }

    // digits with the mark after `at` of them (zeros added on either side).
    std::string Place(const std::string& digits, long at) {
        const long n = static_cast<long>(digits.size());
        if (at <= 0)
            return std::string(random_.OneIn(4) ? "" : "0") + mark_ + std::string(-at, '0') +
                   digits;
        if (at >= n) {
            std::string s = digits + std::string(at - n, '0');
            return random_.OneIn(5) ? s + mark_ : s;
        }
        return digits.substr(0, at) + mark_ + digits.substr(at);
    }

    std::string ExponentPart(long exponent) {
        std::string s(1, random_.OneIn(3) ? 'e' : 'E');
        if (exponent < 0) {
            s += '-';
        } else if (random_.OneIn(4)) {
            s += '+';
        }
        if (random_.OneIn(10)) s += std::string(random_.Size(5), '0');
        s += ToDecimal(static_cast<Uint128>(exponent < 0 ? -exponent : exponent));
        return s;
    }

    std::string Plain() {
        switch (random_.Below(3)) {
            case 0: return Integer();
            case 1: return Decimal();
            default: return Exponent();
        }
    }

    std::string Integer() {
        const std::size_t n = random_.Size(22) + 1;
        std::string s = Sign();
        s += n == 1 ? random_.Digits(1) : random_.Significant(n);
        if (random_.OneIn(8)) s += std::string(1, mark_) + std::string(random_.Size(4), '0');
        return s;
    }

    std::string Decimal() {
        std::string whole = random_.OneIn(10) ? "" : random_.Significant(random_.Size(16) + 1);
        if (random_.OneIn(10)) whole = "0";
        std::string s = Sign() + whole + mark_;
        return s + random_.Digits(random_.Size(random_.OneIn(4) ? 12 : 4) + 1);
    }

    // Many digits, leading zeros, long fractions: the mantissa is rounded
    // digit by digit once it passes 19 significant digits.
    std::string Long() {
        std::string s = Sign();
        s += std::string(random_.Size(random_.OneIn(4) ? 40 : 4), '0');
        s += random_.Significant(random_.Size(50) + 1);
        if (!random_.OneIn(3))
            s += mark_ + random_.Digits(random_.Size(random_.OneIn(5) ? 120 : 30));
        if (random_.OneIn(4)) s += ExponentPart(random_.Between(-30, 30));
        return s;
    }

    std::string Exponent() {
        std::string m = random_.Significant(random_.Size(20) + 1);
        if (random_.OneIn(2)) {
            const std::size_t at = random_.Size(m.size() + 1);
            m.insert(at, 1, mark_);
        }
        long e;
        switch (random_.Below(6)) {
            case 0: e = random_.Between(-30, 30); break;
            case 1: e = random_.Between(-340, 340); break;
            case 2: e = random_.Between(-4999, 4999); break;
            case 3: e = random_.Between(4900, 4999); break;
            case 4: e = random_.Between(4999, 99999); break;
            default: e = random_.Between(480, 520); break;
        }
        if (e > 340 && random_.OneIn(2)) e = -e;
        std::string s = Sign() + m;
        if (random_.OneIn(30)) {
            // No exponent digits, or only a sign: the exponent is zero.
            s += random_.OneIn(2) ? "E" : "e";
            s += random_.Below(2) ? "" : random_.OneIn(2) ? "+" : "-";
            return s;
        }
        return s + ExponentPart(e);
    }

    // Around the limits of the direction: where the integer rounding stops
    // fitting 64 bits, where the narrowing to double overflows, the top of
    // the double and extended ranges. The leading digits of each limit are
    // kept and the rest is random, so the texts fall on both sides.
    std::string NearLimit() {
        struct Limit {
            const char* digits;  // leading significant digits
            long point;          // the value is 0.digits x 10^point
        };
        static const std::vector<Limit> toEuro = {
            {"17859", 21},  // the cent quotient reaches 2^63
            {"178591", 21},
            {"922337203685477", 19},  // 2^63 lire, and 2^63 cents
            {"34808", 312},           // the euro product reaches the top of double
            {"348088", 312},
            {"17976931348623157", 309},     // the largest double
            {"1189731495357231765", 4933},  // the largest extended
            {"118973149535723176502", 4933},
            {"19", 4933},
            {"1", 4933},
            {"1936", 17},  // results around 10^13 euro and 10^15 (written in full or not)
            {"1936", 19},
            // To 20 digits, the lire whose product is the narrowing limit
            // 2^1024 - 2^970 and whose cent quotient is 2^63 - 1/2: some
            // texts land on the limits themselves.
            {"34808192862398561965", 312},
            {"17858938573800796955", 21},
        };
        static const std::vector<Limit> toLire = {
            {"47634", 16},  // the lire product reaches 2^63
            {"476347", 16},
            {"92843", 305},  // the lire product reaches the top of double
            {"928437", 305},
            {"17976931348623157", 309},  // the largest double: the locale reader stops
            {"179769313486231580793", 309},
            {"1189731495357231765", 4933},
            {"2", 4933},
            {"1", 4933},
            {"51645", 12},  // results around 10^15 lire
            {"51645", 13},
            {"23", 13},  // about 2.3 x 10^12: the last whole euros whose product is a half
            // To 20 digits, the euro whose product is the narrowing limit
            // 2^1024 - 2^970 and 2^63, and the narrowing limit itself (the
            // strict reader's value of a text beyond the double range).
            {"92843102194544966602", 305},
            {"47634741213026984328", 16},
            {"17976931348623158079", 309},
        };
        const Limit& limit = random_.Pick(direction_ == Direction::ToEuro ? toEuro : toLire);
        std::string digits = limit.digits;
        if (random_.OneIn(2) && digits.size() > 1) {
            // A few units up or down in the last kept digit.
            char& last = digits.back();
            const long moved = (last - '0') + random_.Between(-3, 3);
            last = static_cast<char>('0' + (moved < 0 ? 0 : moved > 9 ? 9 : moved));
        }
        digits += random_.Digits(random_.Size(random_.OneIn(4) ? 25 : 8));
        const std::string sign = Sign();
        return sign + Render(digits, limit.point);
    }

    // Conversions that land on or next to a rounding tie.
    std::string Halfway() {
        if (direction_ == Direction::ToLire) {
            switch (random_.Below(3)) {
                case 0: {
                    // Whole euros ending in 50: the product is exactly a half lira.
                    const Uint128 m = random_.Below(random_.OneIn(2) ? 100000 : 30000000000);
                    std::string s = Sign() + ToDecimal(m * 100 + 50);
                    if (random_.OneIn(4)) s += std::string(1, mark_) + "00";
                    return s;
                }
                case 1: {
                    // Cents whose decimal product ends in .4999 or .5001 lire:
                    // c x 3627 = 5000 +- 1 (mod 10000).
                    static const std::uint64_t inverse = [] {
                        std::uint64_t i = 1;
                        while ((3627 * i) % 10000 != 1) ++i;
                        return i;
                    }();
                    const std::uint64_t target = random_.OneIn(2) ? 4999 : 5001;
                    const Uint128 c =
                        (target * inverse) % 10000 +
                        10000 * Uint128{random_.Below(random_.OneIn(2) ? 1000 : 1000000000)};
                    return Sign() + Cents(c);
                }
                default: {
                    // (n + 1/2) / 1936.27 with as many digits as wanted.
                    const Uint128 n = random_.Below(random_.OneIn(2) ? 100000 : 4000000000000000);
                    const std::string sign = Sign();
                    return sign + Quotient((2 * n + 1) * 50, 193627, random_.Size(18) + 1);
                }
            }
        }
        // Lire amounts worth k euro and half a cent at the decimal rate:
        // (200 k + 1) x 193627 / 20000, exact in five decimals.
        const Uint128 k = random_.Below(random_.OneIn(2) ? 100000 : 90000000000000000);
        const Uint128 numerator = (200 * k + 1) * 193627;
        switch (random_.Below(3)) {
            case 0: return Sign() + Quotient(numerator, 20000, 5);
            case 1: return Sign() + Quotient(numerator, 20000, 0);  // the whole lire below it
            default: {
                const std::string s = Sign() + Quotient(numerator, 20000, 5);
                return s + random_.Significant(random_.Size(12) + 1);
            }
        }
    }

    std::string Cents(Uint128 c) {
        std::string s = ToDecimal(c / 100);
        const std::string cents = ToDecimal(c % 100 + 100).substr(1);
        return s + mark_ + cents;
    }

    // The decimal expansion of p / q, cut after `fraction` digits.
    std::string Quotient(Uint128 p, Uint128 q, std::size_t fraction) {
        std::string s = ToDecimal(p / q);
        Uint128 rest = p % q;
        if (fraction == 0) return s;
        s += mark_;
        for (std::size_t i = 0; i < fraction; ++i) {
            rest *= 10;
            s += static_cast<char>('0' + static_cast<int>(rest / q));
            rest %= q;
        }
        return s;
    }

    // Subnormal doubles, the bottom of the extended range and below it.
    std::string Tiny() {
        static const std::vector<long> points = {-307, -308, -309, -310, -320, -323, -324, -325,
            -4931, -4932, -4933, -4940, -4950, -4951, -4952, -4960, -5000, -5100};
        if (random_.OneIn(6)) {
            // Plain zeros: 0,000...0001
            std::string s = Sign() + "0" + mark_;
            s += std::string(random_.Size(400), '0');
            return s + random_.Significant(random_.Size(4) + 1);
        }
        if (random_.OneIn(8)) {
            std::string s = Sign();
            s += random_.Digits(random_.Size(3) + 1);
            s += random_.OneIn(2) ? "E-" : "E";
            return s + "4999";
        }
        long point = random_.Pick(points);
        point += random_.Between(-1, 1);
        const std::string sign = Sign();
        const std::string digits = random_.Significant(random_.Size(20) + 1);
        return sign + Render(digits, point);
    }

    std::string Blanks(std::string core) {
        static const std::vector<std::string> bad = {
            "\t", "\xA0", "\xC2\xA0", "\xE2\x80\xAF", "\v", "\f"};
        std::string lead(random_.Size(4), ' ');
        std::string trail(random_.Size(4), ' ');
        switch (random_.Below(6)) {
            case 0: lead += random_.Pick(bad); break;
            case 1: trail = random_.Pick(bad) + trail; break;
            case 2:
                if (core.size() > 1) {
                    const std::size_t at = 1 + random_.Size(core.size() - 1);
                    core.insert(at, random_.OneIn(2) ? " " : random_.Pick(bad));
                }
                break;
            default: break;
        }
        return lead + core + trail;
    }

    std::string Signs() {
        static const std::vector<std::string> signs = {
            "+", "-", "--", "+-", "-+", "++", "- ", "+ ", "\xE2\x88\x92", "(", ""};
        std::string core = random_.Significant(random_.Size(8) + 1);
        if (random_.OneIn(2)) core += mark_ + random_.Digits(2);
        switch (random_.Below(4)) {
            case 0: return random_.Pick(signs) + core;
            case 1: return core + random_.Pick(signs);
            case 2:
                core += random_.OneIn(2) ? "E" : "e";
                core += random_.Pick(signs);
                return core + random_.Digits(random_.Size(3) + 1);
            default: {
                const std::string s = random_.Pick(signs) + core;
                return s + (random_.OneIn(2) ? ")" : "");
            }
        }
    }

    // Thousands separators, right and wrong: the locale reader takes Italian
    // "1.234.567,89" (and English "1,234,567.89"), the strict reader none.
    std::string Grouped() {
        const char group = random_.OneIn(5) ? ' ' : other_;
        std::string s = random_.Significant(random_.Size(3) + 1);
        const std::size_t groups = random_.Size(6) + 1;
        for (std::size_t i = 0; i < groups; ++i) {
            const bool wrong = random_.OneIn(10);
            std::string sep(1, group);
            if (random_.OneIn(12)) sep = random_.OneIn(2) ? "\xC2\xA0" : "\xE2\x80\xAF";
            s += sep + random_.Digits(wrong ? random_.Size(5) : 3);
        }
        if (random_.OneIn(2)) s += mark_ + random_.Digits(random_.Size(4));
        if (random_.OneIn(6)) s += ExponentPart(random_.Between(-20, 20));
        return Blanks(Sign() + s);
    }

    std::string Unreadable() {
        static const std::vector<std::string> words = {"", " ", "   ", "abc", "lire", "10000 lire",
            "EUR 5", "5 EUR",
            "\xE2\x82\xAC"
            "5",
            "5\xE2\x82\xAC", "inf", "-inf", "INF", "infinity", "nan", "NaN", "-nan", "0x1p3",
            "0x10", "1e", "E3", "e3", ",E3", ".E3", "1E3E3", "1,2,3", "1.2.3", "true", "false",
            "1/2", "1_000", "1'000", "\xD9\xA1", "\xEF\xBC\x91", "5%", "#5", "$5", "0b101", "1d3",
            "1D3", "5.", ".5", ",5", "5,", ",", ".", "+", "-", "+,", "-.", "\r", "1\r2",
            std::string("1\0"
                        "2",
                3),
            std::string("\0", 1)};
        std::string s = random_.Pick(words);
        if (random_.OneIn(4)) s = random_.Digits(random_.Size(4) + 1) + s;
        if (random_.OneIn(4)) s += random_.Digits(random_.Size(4) + 1);
        return s;
    }

    // Short texts over the characters the readers care about, in any order:
    // finds the corners of the acceptance rules.
    std::string Scramble() {
        static const std::string alphabet = "0123456789000111999+-eE  ,.";
        std::string s;
        const std::size_t n = random_.Size(random_.OneIn(4) ? 24 : 9) + 1;
        for (std::size_t i = 0; i < n; ++i) s += alphabet[random_.Size(alphabet.size())];
        return s;
    }

    // Random significant digits at a magnitude drawn across the range where
    // the direction converts, and a little beyond.
    std::string Magnitude() {
        const long point =
            direction_ == Direction::ToEuro ? random_.Between(-8, 24) : random_.Between(-8, 19);
        const std::string sign = Sign();
        const std::string digits = random_.Significant(random_.Size(21) + 1);
        return sign + Render(digits, point);
    }

    Direction direction_;
    char mark_;
    char other_;
    Random random_;
};

int Usage() {
    std::fputs(
        "usage: amount-texts --to-euro|--to-lire --mark ,|. [--count N] [--seed S]\n", stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    int direction = -1;
    char mark = 0;
    unsigned long long count = 1000000;
    unsigned long long seed = 1936270;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--to-euro") {
            direction = static_cast<int>(Direction::ToEuro);
        } else if (arg == "--to-lire") {
            direction = static_cast<int>(Direction::ToLire);
        } else if (arg == "--mark" && hasValue && std::strlen(argv[i + 1]) == 1 &&
                   (argv[i + 1][0] == ',' || argv[i + 1][0] == '.')) {
            mark = argv[++i][0];
        } else if (arg == "--count" && hasValue) {
            count = std::strtoull(argv[++i], nullptr, 10);
        } else if (arg == "--seed" && hasValue) {
            seed = std::strtoull(argv[++i], nullptr, 10);
        } else {
            return Usage();
        }
    }
    if (direction < 0 || mark == 0) return Usage();

    // Each direction and mark has its own stream of texts.
    const std::uint64_t stream =
        seed * 4 + static_cast<std::uint64_t>(direction) * 2 + (mark == ',' ? 1 : 0);
    Corpus corpus(static_cast<Direction>(direction), mark, stream);
    std::string buffer;
    for (unsigned long long i = 0; i < count; ++i) {
        buffer += corpus.Next();
        buffer += '\n';
        if (buffer.size() > (1u << 16)) {
            std::fwrite(buffer.data(), 1, buffer.size(), stdout);
            buffer.clear();
        }
    }
    std::fwrite(buffer.data(), 1, buffer.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}
