// The legal conversions of every currency: the table of rates, the worked
// examples, an exact rational reference on generated amounts for every pair
// kind, the ranges, and the requests that cannot be carried out.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "big_natural.h"
#include "core/currency.h"
#include "core/exceptions.h"
#include "core/extended.h"
#include "core/legal.h"
#include "core/message.h"
#include "core/request.h"
#include "mark_texts.h"

namespace valutrix {
namespace {

using testing_support::BigNatural;

using testing_support::ConventionsOf;
using testing_support::kItalian;
using testing_support::WithMark;

const Currency& Get(std::string_view code) {
    const Currency* c = FindCurrency(code);
    if (!c) throw std::logic_error("no currency " + std::string(code));
    return *c;
}

// The result text, or "!" and the message.
std::string Outcome(const ConversionRequest& request, const std::string& text, char mark) {
    const ConversionResult r = ConvertAmount(request, text, mark, ConventionsOf(mark));
    return r.failure == Failure::None ? r.result : "!" + r.message;
}

ConversionRequest Legal(std::string_view from, std::string_view to,
    Rounding rounding = Rounding::HalfUp, int euroDecimals = kExactEuro,
    int decimals = kOwnDecimals) {
    ConversionRequest r;
    r.from = &Get(from);
    r.to = &Get(to);
    r.mode = Mode::Legal;
    r.rounding = rounding;
    r.euroDecimals = euroDecimals;
    r.decimals = decimals;
    return r;
}

// Each rate as written has six significant figures and stands for
// rateDigits x 10^rateExponent; codes are three capitals, each once.
TEST(Currencies, TableIsConsistent) {
    std::set<std::string_view> codes{kEuro.code};
    for (const Currency& c : NationalCurrencies()) {
        SCOPED_TRACE(c.code);
        EXPECT_TRUE(codes.insert(c.code).second);
        ASSERT_EQ(c.code.size(), 3u);
        for (char ch : c.code) EXPECT_TRUE(ch >= 'A' && ch <= 'Z');
        // The digits of the text, and the power of ten of its last one.
        std::string digits;
        int last = 0;
        bool afterMark = false;
        for (char ch : c.rateText) {
            if (ch == '.') {
                afterMark = true;
                continue;
            }
            digits += ch;
            if (afterMark) --last;
        }
        while (digits.size() > 1 && digits[0] == '0') digits.erase(0, 1);
        EXPECT_EQ(digits.size(), 6u);
        EXPECT_EQ(digits, std::to_string(c.rateDigits));
        EXPECT_EQ(last, c.rateExponent);
        EXPECT_TRUE(c.decimals == 0 || c.decimals == 2);
        EXPECT_EQ(c.firstDay.size(), 10u);
        EXPECT_FALSE(c.name.empty());
        EXPECT_EQ(FindCurrency(c.code), &c);
    }
    EXPECT_EQ(NationalCurrencies().size(), 21u);
    EXPECT_EQ(FindCurrency("bgn"), &Get("BGN"));
    EXPECT_EQ(FindCurrency("Eur"), &kEuro);
    EXPECT_EQ(FindCurrency("itl"), &kLira);
    for (const char* unknown : {"", "USD", "BG", "BGNX", "eu", "BGN "})
        EXPECT_EQ(FindCurrency(unknown), nullptr) << unknown;
    EXPECT_EQ(RateText(Get("GRD"), ','), "340,750");
    EXPECT_EQ(RateText(Get("MTL"), '.'), "0.429300");
}

// The worked examples, each with the reason it comes out as it does.
TEST(Currencies, GivesTheWorkedExamples) {
    const struct {
        const char* from;
        const char* to;
        const char* text;
        Rounding rounding;
        int euroDecimals;
        int decimals;
        const char* result;
    } rows[] = {
        // 51,1292...: a lev price list.
        {"BGN", "EUR", "100", Rounding::HalfUp, kExactEuro, kOwnDecimals, "51,13"},
        {"BGN", "EUR", "1,70", Rounding::HalfUp, kExactEuro, kOwnDecimals, "0,87"},  // 0,8692...
        // 1022,5837...: a salary, half up by the regulation, up by the lev law.
        {"BGN", "EUR", "2000", Rounding::HalfUp, kExactEuro, kOwnDecimals, "1022,58"},
        {"BGN", "EUR", "2000", Rounding::Up, kExactEuro, kOwnDecimals, "1022,59"},
        {"BGN", "EUR", "-2000", Rounding::Up, kExactEuro, kOwnDecimals, "-1022,59"},
        {"BGN", "EUR", "1,95583", Rounding::Up, kExactEuro, kOwnDecimals, "1,00"},  // no remainder
        {"EUR", "ITL", "150", Rounding::HalfUp, kExactEuro, kOwnDecimals, "290441"},  // 290440,5
        // 24,78935... euro: 47998,88 lire; rounded to 24,789 euro first: 47998,20.
        {"BEF", "ITL", "1000", Rounding::HalfUp, kExactEuro, kOwnDecimals, "47999"},
        {"BEF", "ITL", "1000", Rounding::HalfUp, 3, kOwnDecimals, "47998"},
        {"DEM", "ITL", "1000", Rounding::HalfUp, kExactEuro, kOwnDecimals, "989999"},  // 989999,13
        {"EUR", "PTE", "1,23456", Rounding::HalfUp, kExactEuro, kOwnDecimals, "247,51"},  // 247,507
        {"EUR", "BEF", "1", Rounding::HalfUp, kExactEuro, kOwnDecimals, "40"},
        {"EUR", "DEM", "1", Rounding::HalfUp, kExactEuro, 4, "1,9558"},
        {"EUR", "DEM", "1", Rounding::HalfUp, kExactEuro, 9, "1,955830000"},
        {"EUR", "DEM", "1", Rounding::Up, kExactEuro, 0, "2"},
        {"ITL", "EUR", "10000", Rounding::HalfUp, kExactEuro, kOwnDecimals, "5,16"},
        {"ITL", "EUR", "10000", Rounding::HalfUp, kExactEuro, 4, "5,1646"},  // 5,16457...
        {"EUR", "MTL", "0", Rounding::HalfUp, kExactEuro, kOwnDecimals, "0,00"},
        {"EUR", "MTL", "-0,001", Rounding::HalfUp, kExactEuro, kOwnDecimals, "0,00"},
        {"HRK", "EUR", "7,5345", Rounding::HalfUp, kExactEuro, kOwnDecimals, "1,00"},
    };
    for (const auto& row : rows) {
        for (const char mark : {',', '.'}) {
            const std::string text = WithMark(row.text, mark);
            SCOPED_TRACE(std::string(row.from) + " " + row.to + " " + text);
            EXPECT_EQ(Outcome(Legal(row.from, row.to, row.rounding, row.euroDecimals, row.decimals),
                          text, mark),
                WithMark(row.result, mark));
        }
    }
}

// ---- an exact rational reference ----------------------------------------------

BigNatural Times(BigNatural n, std::uint32_t m) {
    n.MultiplyBy(m);
    return n;
}
BigNatural TimesPow10(BigNatural n, int e) {
    for (int i = 0; i < e; ++i) n.MultiplyBy(10);
    return n;
}

// num / (the product of den) rounded to a whole number: half up, or up on
// any remainder. The divisions one factor at a time give the floor of the
// whole quotient, and it is whole exactly when every one of them is.
BigNatural Rounded(BigNatural num, const std::vector<std::uint32_t>& den, Rounding rounding) {
    if (rounding == Rounding::HalfUp) {
        // floor((2 num + den) / (2 den))
        BigNatural d(1);
        for (std::uint32_t f : den) d.MultiplyBy(f);
        num.MultiplyBy(2);
        num.Add(d);
        num.DivideBy(2);
        for (std::uint32_t f : den) num.DivideBy(f);
        return num;
    }
    bool rest = false;
    for (std::uint32_t f : den) rest = num.DivideBy(f) != 0 || rest;
    if (rest) num.Add(BigNatural(1));
    return num;
}

// The factors 10 x n.
void AddPow10(std::vector<std::uint32_t>& den, int n) {
    for (int i = 0; i < n; ++i) den.push_back(10);
}

// An amount: mantissa digits x 10^-scale, and its sign.
struct Amount {
    std::string digits;  // no sign, possibly leading zeros
    int scale = 0;       // >= 0
    bool negative = false;
};

// The legal result of `request` for `a`, magnitude in the target's last decimal.
BigNatural Reference(const ConversionRequest& r, const Amount& a) {
    const BigNatural m = BigNatural::FromDecimal(a.digits);
    const Currency& from = *r.from;
    const Currency& to = *r.to;
    const int d = r.ResultDecimals();
    std::vector<std::uint32_t> den;
    // x 10^e: into the numerator, or 10^-e into the denominator.
    auto scaled = [&](BigNatural n, int e) {
        if (e >= 0) return TimesPow10(std::move(n), e);
        AddPow10(den, -e);
        return n;
    };
    AddPow10(den, a.scale);
    if (&from == &kEuro)  // euro x rate
        return Rounded(scaled(Times(m, to.rateDigits), to.rateExponent + d), den, r.rounding);
    den.push_back(from.rateDigits);
    if (&to == &kEuro)  // national / rate
        return Rounded(scaled(m, d - from.rateExponent), den, r.rounding);
    if (r.euroDecimals == kExactEuro)
        return Rounded(scaled(Times(m, to.rateDigits), to.rateExponent - from.rateExponent + d),
            den, r.rounding);
    const BigNatural euro =
        Rounded(scaled(m, r.euroDecimals - from.rateExponent), den, Rounding::HalfUp);
    den.clear();
    return Rounded(
        scaled(Times(euro, to.rateDigits), to.rateExponent + d - r.euroDecimals), den, r.rounding);
}

std::string Expected(const BigNatural& magnitude, bool negative, int decimals, char mark) {
    std::string digits = magnitude.Decimal();
    if (digits.size() <= static_cast<std::size_t>(decimals))
        digits.insert(0, static_cast<std::size_t>(decimals) + 1 - digits.size(), '0');
    if (decimals > 0) digits.insert(digits.size() - static_cast<std::size_t>(decimals), 1, mark);
    return (negative && magnitude != BigNatural()) ? "-" + digits : digits;
}

// `a` written in one of several equivalent ways.
std::string Write(const Amount& a, char mark, std::mt19937_64& random) {
    std::string text = a.negative ? "-" : (random() % 4 == 0 ? "+" : "");
    const std::string zeros(static_cast<std::size_t>(random() % 3), '0');
    std::string digits = a.digits;
    switch (random() % 3) {
        case 0: {  // 123,45
            if (digits.size() <= static_cast<std::size_t>(a.scale))
                digits.insert(0, static_cast<std::size_t>(a.scale) - digits.size() + 1, '0');
            const std::size_t whole = digits.size() - static_cast<std::size_t>(a.scale);
            text += zeros + digits.substr(0, whole);
            if (a.scale > 0) text += mark + digits.substr(whole) + zeros;
            break;
        }
        case 1:  // 12345E-2
            text += zeros + digits + "E-" + std::to_string(a.scale);
            break;
        default:  // 1,2345E2
            text += digits.substr(0, 1) + mark + digits.substr(1) + 'e' +
                    std::to_string(static_cast<int>(digits.size()) - 1 - a.scale);
            break;
    }
    return text;
}

std::string Digits(const BigNatural& n) { return n.Decimal(); }

// 2^a x 5^b x g = rate, g prime to 10.
struct Factored {
    int twos = 0, fives = 0;
};
Factored Factor(std::uint32_t rate) {
    Factored f;
    for (; rate % 2 == 0; rate /= 2) ++f.twos;
    for (; rate % 5 == 0; rate /= 5) ++f.fives;
    return f;
}

// The digits of m x 2^(t - twos - 1) x 5^(t - fives) (t large enough): times
// rate / 10^t, an odd number of halves.
BigNatural HalfMaker(std::uint64_t oddM, std::uint32_t rate, int t) {
    const Factored f = Factor(rate);
    BigNatural n(oddM);
    for (int i = 0; i < t - f.twos - 1; ++i) n.MultiplyBy(2);
    for (int i = 0; i < t - f.fives; ++i) n.MultiplyBy(5);
    return n;
}

TEST(Currencies, AgreesWithAnExactRationalComputation) {
    InitFloatingPoint();
    std::mt19937_64 random(20260101);  // the lev's first day in the euro
    const auto national = NationalCurrencies();
    auto pick = [&]() -> const Currency& {
        return national[static_cast<std::size_t>(random() % national.size())];
    };
    int halves = 0, edges = 0;
    for (int i = 0; i < 60000; ++i) {
        const char mark = i % 2 ? ',' : '.';
        ConversionRequest r;
        r.mode = Mode::Legal;
        const int kind = static_cast<int>(random() % 4);  // to euro, from euro, exact, rounded euro
        r.from = kind == 1 ? &kEuro : &pick();
        r.to = kind == 0 ? &kEuro : &pick();
        if (r.from == r.to) continue;
        if (kind == 3) r.euroDecimals = 3 + static_cast<int>(random() % 4);
        r.rounding = random() % 2 ? Rounding::Up : Rounding::HalfUp;
        if (random() % 5 == 0) r.decimals = static_cast<int>(random() % 10);
        const int d = r.ResultDecimals();
        const LegalAmountLimit limit = LegalLimitOf(*r.from);

        Amount a;
        a.negative = random() % 3 == 0;
        const std::uint64_t odd = 2 * (random() % 500000) + 1;
        const int extra = static_cast<int>(random() % 4);
        const int shape = static_cast<int>(random() % 16);
        if (shape < 4) {
            // An exact half of the target's last decimal (or, with rounded
            // euro, of the euro's), made from the rates' factors.
            ++halves;
            if (kind == 0) {
                a.digits = Digits(Times(Times(BigNatural(odd), r.from->rateDigits), 5));
                a.scale = d + 1 - r.from->rateExponent;
            } else if (kind == 1) {
                const Factored f = Factor(r.to->rateDigits);
                const int t = std::max({f.twos + 1, f.fives, -(r.to->rateExponent + d)}) + extra;
                a.digits = Digits(HalfMaker(odd, r.to->rateDigits, t));
                a.scale = t + r.to->rateExponent + d;
            } else if (kind == 2) {
                const Factored f = Factor(r.to->rateDigits);
                const int shift = r.to->rateExponent - r.from->rateExponent + d;
                const int t = std::max({f.twos + 1, f.fives, -shift}) + extra;
                a.digits = Digits(Times(HalfMaker(odd, r.to->rateDigits, t), r.from->rateDigits));
                a.scale = t + shift;
            } else {
                const Factored f = Factor(r.to->rateDigits);
                const int t = r.euroDecimals - (r.to->rateExponent + d);
                if (t >= std::max(f.twos + 1, f.fives) && random() % 2) {
                    // A euro amount exactly, an odd number of halves on.
                    a.digits =
                        Digits(Times(HalfMaker(odd, r.to->rateDigits, t), r.from->rateDigits));
                    a.scale = r.euroDecimals - r.from->rateExponent;
                } else {  // a half of the euro amount's last decimal
                    a.digits = Digits(Times(Times(BigNatural(odd), r.from->rateDigits), 5));
                    a.scale = r.euroDecimals + 1 - r.from->rateExponent;
                }
            }
        } else if (shape < 6) {
            // At the range's edge, exactly or a little below.
            ++edges;
            a.digits = std::string(limit.Digits());
            a.scale = 0;
            a.digits += std::string(static_cast<std::size_t>(limit.weight - 2), '0');
            if (shape == 5) {
                // One unit of the 20th decimal below it.
                a.digits += std::string(20, '0');
                a.scale = 20;
                std::size_t k = a.digits.size();
                while (a.digits[--k] == '0') a.digits[k] = '9';
                --a.digits[k];
            }
        } else {
            // Any amount within the range: up to 40 digits, and as many
            // decimals as digits or more.
            const int length = 1 + static_cast<int>(random() % 40);
            for (int k = 0; k < length; ++k) a.digits += static_cast<char>('0' + random() % 10);
            const int wholeMost = static_cast<int>(limit.weight);  // below 10^weight
            a.scale = std::max(length - wholeMost, 0) + static_cast<int>(random() % 12);
            if (random() % 8 == 0) a.scale += 30;  // far below the unit
        }
        if (random() % 8 == 0) {  // more digits, the same amount
            a.digits += std::string(40, '0');
            a.scale += 40;
        }
        // Up raises on any remainder, however far down: one more digit.
        if (shape != 4 && random() % 16 == 0) {  // (not beyond the edge)
            a.digits += std::string(30, '0') + "1";
            a.scale += 31;
        }
        const std::string text = Write(a, mark, random);
        SCOPED_TRACE(std::string(r.from->code) + " -> " + std::string(r.to->code) +
                     " euroDecimals " + std::to_string(r.euroDecimals) + " decimals " +
                     std::to_string(d) + (r.rounding == Rounding::Up ? " up: " : " half up: ") +
                     text);
        ASSERT_EQ(Outcome(r, text, mark), Expected(Reference(r, a), a.negative, d, mark));
    }
    EXPECT_GT(halves, 10000);
    EXPECT_GT(edges, 5000);
}

// The exact halves of the lire conversions, national to national, with either
// rounding: the same digits give the same result whichever way they are written.
TEST(Currencies, RoundsHalvesAndRemaindersAwayFromZero) {
    const struct {
        const char* from;
        const char* to;
        const char* text;
        const char* halfUp;
        const char* up;
    } rows[] = {
        {"EUR", "ITL", "150", "290441", "290441"},
        {"EUR", "ITL", "-150", "-290441", "-290441"},
        {"ITL", "EUR", "9,68135", "0,01", "0,01"},  // a half cent
        {"ITL", "EUR", "9,68134", "0,00", "0,01"},  // just below it
        {"ITL", "EUR", "1936,27", "1,00", "1,00"},  // no remainder
        {"ITL", "EUR", "1936,2700000000000000000000000000000001", "1,00", "1,01"},
        {"ITL", "EUR", "-1936,2700000000000000000000000000000001", "-1,00", "-1,01"},
        {"EUR", "BGN", "0,0000000000000000000000000000001", "0,00", "0,01"},
        {"EUR", "BGN", "-0,0000000000000000000000000000001", "0,00", "-0,01"},
        {"BGN", "DEM", "1", "1,00", "1,00"},  // the same rate
        {"BGN", "DEM", "1E-40", "0,00", "0,01"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.from) + " " + row.to + " " + row.text);
        EXPECT_EQ(Outcome(Legal(row.from, row.to), row.text, ','), row.halfUp);
        EXPECT_EQ(Outcome(Legal(row.from, row.to, Rounding::Up), row.text, ','), row.up);
    }
}

// The range of each currency is the lire range's worth in euro, to three
// figures rounded up; the message names it in the amount's currency.
TEST(Currencies, RangeIsTheLireRangesWorth) {
    InitFloatingPoint();
    for (const Currency& c : NationalCurrencies()) {
        SCOPED_TRACE(c.code);
        const LegalAmountLimit limit = LegalLimitOf(c);
        // limit x 1936.27 >= 1.78E20 x rate > (limit - one in its third
        // figure) x 1936.27, all times 10^(2 - weight) x 10^-e x 10^2.
        const BigNatural worth =
            TimesPow10(Times(BigNatural(178), c.rateDigits), 20 + c.rateExponent);
        const auto limitTimes = [&](std::uint64_t threeDigits) {
            return TimesPow10(
                Times(BigNatural(threeDigits), 193627), static_cast<int>(limit.weight) - 2);
        };
        const std::uint64_t digits = std::stoull(std::string(limit.Digits()));
        ASSERT_GE(digits, 100u);
        EXPECT_GE(limitTimes(digits), worth);
        EXPECT_LT(limitTimes(digits - 1), worth);

        const std::string at = std::string(1, limit.digits[0]) + "," +
                               std::string(limit.Digits().substr(1)) + "E" +
                               std::to_string(limit.weight);
        for (const Currency* to : {&kEuro, &Get(c.code == "ITL" ? "DEM" : "ITL")}) {
            ConversionRequest r = Legal(c.code, to->code);
            EXPECT_NE(Outcome(r, at, ',')[0], '!');
            EXPECT_NE(Outcome(r, "-" + at, ',')[0], '!');
            const std::string over = std::string(1, limit.digits[0]) + "," +
                                     std::string(limit.Digits().substr(1)) + "000001E" +
                                     std::to_string(limit.weight);
            EXPECT_EQ(Outcome(r, over, ','), "!'" + over +
                                                 "' is outside the range of the legal conversion "
                                                 "(at most " +
                                                 at + " " + std::string(c.unit) + ")");
        }
    }
    // The euro: 4,76E15 whatever the target.
    for (const Currency& c : NationalCurrencies()) {
        EXPECT_NE(Outcome(Legal("EUR", c.code), "4,76E15", ',')[0], '!') << c.code;
        EXPECT_EQ(Outcome(Legal("EUR", c.code), "4,76000001E15", '.').substr(0, 1), "!");
        EXPECT_EQ(Outcome(Legal("EUR", c.code), "4,77E15", ','),
            "!'4,77E15' is outside the range of the legal conversion (at most 4,76E15 euro)")
            << c.code;
    }
    EXPECT_EQ(Outcome(Legal("BGN", "EUR"), "1.81E17", '.'),
        "!'1.81E17' is outside the range of the legal conversion (at most 1.80E17 BGN)");
}

// National texts are read as lire texts, euro texts as euro texts, with the
// same messages as the lire conversions.
TEST(Currencies, ReadsTextsAsTheLireConversionsDo) {
    for (const char* text : {"", "abc", "1.5", "1 000", "10000 leva", "1E5000"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(Outcome(Legal("BGN", "EUR"), text, ','), Outcome(Legal("ITL", "EUR"), text, ','));
        EXPECT_EQ(Outcome(Legal("BGN", "DEM"), text, ','), Outcome(Legal("ITL", "EUR"), text, ','));
        EXPECT_EQ(Outcome(Legal("EUR", "BGN"), text, ','), Outcome(Legal("EUR", "ITL"), text, ','));
    }
    EXPECT_EQ(
        Outcome(Legal("BGN", "EUR"), "abc", ','), "!'abc' is not a valid floating point value.");
    EXPECT_EQ(Outcome(Legal("EUR", "BGN"), "abc", ','),
        "!Could not convert variant of type (String) into type (Double)");
    // Grouping is for euro texts, as the window reads them.
    EXPECT_EQ(Outcome(Legal("EUR", "BGN"), "1.000,50", ','), "1956,81");  // 1956,808...
    EXPECT_EQ(Outcome(Legal("BGN", "EUR"), "1.000,50", ',')[0], '!');
}

// ---- requests -----------------------------------------------------------------

TEST(Currencies, RefusesRequestsThatCannotBeCarriedOut) {
    const auto with = [](ConversionRequest r, auto change) {
        change(r);
        return r;
    };
    const ConversionRequest bgn = Legal("BGN", "EUR");
    const struct {
        ConversionRequest request;
        RequestProblem problem;
    } rows[] = {
        {bgn, RequestProblem::None},
        {ConversionRequest{}, RequestProblem::None},
        {ConversionRequest::LireEuro(Direction::ToLire, Mode::Audit), RequestProblem::None},
        {Legal("BGN", "BGN"), RequestProblem::SameCurrency},
        {Legal("EUR", "EUR"), RequestProblem::SameCurrency},
        {with(bgn, [](auto& r) { r.mode = Mode::Legacy; }), RequestProblem::LegacyNeedsLireAndEuro},
        {with(bgn, [](auto& r) { r.mode = Mode::Audit; }), RequestProblem::LegacyNeedsLireAndEuro},
        {with(Legal("ITL", "DEM"), [](auto& r) { r.mode = Mode::Audit; }),
            RequestProblem::LegacyNeedsLireAndEuro},
        {with(ConversionRequest{}, [](auto& r) { r.rounding = Rounding::Up; }),
            RequestProblem::LegacyTakesNoRounding},
        {with(ConversionRequest{}, [](auto& r) { r.decimals = 3; }),
            RequestProblem::LegacyTakesNoRounding},
        {with(bgn, [](auto& r) { r.decimals = 10; }), RequestProblem::DecimalsOutOfRange},
        {with(bgn, [](auto& r) { r.decimals = -2; }), RequestProblem::DecimalsOutOfRange},
        {with(bgn, [](auto& r) { r.decimals = 0; }), RequestProblem::None},
        {with(bgn, [](auto& r) { r.decimals = 9; }), RequestProblem::None},
        {Legal("BGN", "DEM", Rounding::HalfUp, 2), RequestProblem::EuroDecimalsOutOfRange},
        {Legal("BGN", "DEM", Rounding::HalfUp, 10), RequestProblem::EuroDecimalsOutOfRange},
        {Legal("BGN", "DEM", Rounding::HalfUp, 3), RequestProblem::None},
        {Legal("BGN", "DEM", Rounding::HalfUp, 9), RequestProblem::None},
        {Legal("BGN", "EUR", Rounding::HalfUp, 3), RequestProblem::EuroDecimalsNeedTwoNational},
        {Legal("EUR", "DEM", Rounding::HalfUp, 4), RequestProblem::EuroDecimalsNeedTwoNational},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.request.from->code) + " " + std::string(row.request.to->code) +
                     " " + std::string(ProblemText(row.problem)));
        EXPECT_EQ(CheckRequest(row.request), row.problem);
        ConversionResult result;
        result.result = "stale";
        const Failure failure = ConvertAmount(row.request, "1", ',', kItalian, result);
        if (row.problem == RequestProblem::None) {
            EXPECT_EQ(failure, Failure::None);
            EXPECT_TRUE(result.message.empty());
        } else {
            EXPECT_EQ(failure, Failure::Request);
            EXPECT_EQ(result.message, MessageWithFullStop(ProblemText(row.problem)));
            EXPECT_TRUE(result.result.empty());
        }
    }
}

// The failure kinds, and a result reused from call to call.
TEST(Currencies, SaysWhatKindOfFailure) {
    InitFloatingPoint();
    ConversionResult r;
    EXPECT_EQ(ConvertAmount(Legal("BGN", "EUR"), "100", ',', kItalian, r), Failure::None);
    EXPECT_EQ(r.result, "51,13");
    EXPECT_EQ(ConvertAmount(Legal("BGN", "EUR"), "abc", ',', kItalian, r), Failure::Amount);
    EXPECT_EQ(r.message, "'abc' is not a valid floating point value.");
    EXPECT_TRUE(r.result.empty());
    EXPECT_EQ(ConvertAmount(Legal("DEM", "EUR"), "1E30", ',', kItalian, r), Failure::OutOfRange);
    EXPECT_EQ(
        r.message, "'1E30' is outside the range of the legal conversion (at most 1,80E17 DEM)");
    // The legacy arithmetic's faults are a kind of their own, with the
    // window's message.
    EXPECT_EQ(ConvertAmount(ConversionRequest{}, "2E20", ',', kItalian, r), Failure::FloatingPoint);
    EXPECT_EQ(r.message, "Invalid floating point operation.");
    EXPECT_EQ(ConvertAmount(ConversionRequest::LireEuro(Direction::ToLire, Mode::Audit), "150", ',',
                  kItalian, r),
        Failure::None);
    EXPECT_EQ(r.result, "290440");
    EXPECT_EQ(r.legal, "290441");
    EXPECT_FALSE(r.same);
    EXPECT_TRUE(r.message.empty());
}

// Many threads at once, each with its own mark and conventions, give what one
// thread gives.
TEST(Currencies, ConvertsFromManyThreadsAtOnce) {
#ifdef VALUTRIX_EMULATOR_WITHOUT_THREADS
    GTEST_SKIP() << "the emulator that runs this target's tests cannot run a second thread";
#endif
    const std::vector<std::string> texts = {"100", "1,70", "2000", "-150", "1.000,50", "abc"};
    const std::vector<ConversionRequest> requests = {Legal("BGN", "EUR"), Legal("EUR", "DEM"),
        Legal("DEM", "ITL", Rounding::Up, 4), ConversionRequest{},
        ConversionRequest::LireEuro(Direction::ToLire, Mode::Audit)};
    auto all = [&](char mark) {
        InitFloatingPoint();
        std::string out;
        for (int round = 0; round < 200; ++round)
            for (const auto& r : requests)
                for (const auto& t : texts)
                    out += Outcome(r, WithMark(t, mark == '.' ? '.' : ','), mark) + "\n";
        return out;
    };
    const std::string comma = all(','), point = all('.');
    std::vector<std::string> got(8);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < got.size(); ++i)
        threads.emplace_back([&, i] { got[i] = all(i % 2 ? '.' : ','); });
    for (auto& t : threads) t.join();
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], i % 2 ? point : comma) << i;
}

}  // namespace
}  // namespace valutrix
