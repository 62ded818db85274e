// What the benchmarks of the conversions share: the fixed-seed corpora of
// typical amount texts, a long text of any length, and the loop that runs a
// text-to-text conversion over a corpus. The corpora are the same on every
// run and every machine, and every benchmark over one corpus reads the same
// texts, so the ratios that bench/run-bench.sh prints compare like with like.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "core/number_conventions.h"

namespace valutrix::bench {

inline constexpr std::size_t kCorpusSize = 4096;
inline constexpr std::uint64_t kSeed = 20020228;  // the last day the lira was legal tender

// Draws from a fixed-seed Mersenne twister with plain modulo, so the corpora do
// not depend on how a standard library implements its distributions.
class Draw {
public:
    explicit Draw(std::uint64_t seed) : engine_(seed) {}
    unsigned Below(unsigned n) { return static_cast<unsigned>(engine_() % n); }
    unsigned Between(unsigned lo, unsigned hi) { return lo + Below(hi - lo + 1); }
    // `count` decimal digits, the first one nonzero.
    std::string Number(unsigned count) {
        std::string s(1, static_cast<char>('1' + Below(9)));
        for (unsigned i = 1; i < count; ++i) s += static_cast<char>('0' + Below(10));
        return s;
    }
    std::string AnyDigits(unsigned count) {
        std::string s;
        for (unsigned i = 0; i < count; ++i) s += static_cast<char>('0' + Below(10));
        return s;
    }

private:
    std::mt19937_64 engine_;
};

// Typical lire texts, decimal mark '.': half whole lire of 1 to 12 digits, a
// quarter with one to three decimals, a quarter in exponent form ("1.5E6",
// "25e3", "375E-2"). Every one converts to euro without a fault.
inline std::vector<std::string> MakeLireCorpus() {
    Draw draw(kSeed);
    std::vector<std::string> texts;
    texts.reserve(kCorpusSize);
    for (std::size_t i = 0; i < kCorpusSize; ++i) {
        std::string t;
        switch (i % 4) {
            case 0:
            case 1: t = draw.Number(draw.Between(1, 12)); break;
            case 2:
                t = draw.Number(draw.Between(1, 9)) + '.' + draw.AnyDigits(draw.Between(1, 3));
                break;
            default: {
                t = draw.Number(draw.Between(1, 3));
                if (draw.Below(2)) t += '.' + draw.AnyDigits(draw.Between(1, 2));
                t += draw.Below(2) ? 'E' : 'e';
                const unsigned e = draw.Between(0, 12);
                if (e > 9) t += '-';
                t += static_cast<char>('0' + (e > 9 ? e - 9 : e));
            }
        }
        texts.push_back(std::move(t));
    }
    return texts;
}

// Typical euro texts, decimal mark '.': 1 to 9 integer digits (one in twenty
// is "0"), then no decimals, one or two, in equal shares.
inline std::vector<std::string> MakeEuroCorpus() {
    Draw draw(kSeed + 1);
    std::vector<std::string> texts;
    texts.reserve(kCorpusSize);
    for (std::size_t i = 0; i < kCorpusSize; ++i) {
        std::string t = draw.Below(20) == 0 ? "0" : draw.Number(draw.Between(1, 9));
        if (const unsigned decimals = draw.Below(3)) t += '.' + draw.AnyDigits(decimals);
        texts.push_back(std::move(t));
    }
    return texts;
}

// Euro texts that the short exact path of the reader leaves to the full one:
// 16 to 20 significant digits, long fractions, exponents that move 16-digit
// amounts, and small amounts behind leading zeros. Every value is a plain
// euro amount, from about a cent to 10^11.
inline std::vector<std::string> MakeLongEuroCorpus() {
    Draw draw(kSeed + 4);
    std::vector<std::string> texts;
    texts.reserve(kCorpusSize);
    for (std::size_t i = 0; i < kCorpusSize; ++i) {
        std::string t;
        switch (i % 4) {
            case 0: {
                t = draw.Number(draw.Between(16, 20));
                t.insert(draw.Between(1, 9), ".");
                break;
            }
            case 1:
                t = draw.Number(draw.Between(1, 6)) + '.' + draw.AnyDigits(draw.Between(20, 40));
                break;
            case 2: t = draw.Number(16) + "e-" + std::to_string(draw.Between(5, 18)); break;
            default: t = "0.0" + draw.Number(draw.Between(16, 19)); break;
        }
        texts.push_back(std::move(t));
    }
    return texts;
}

// The same texts with the Italian decimal comma.
inline std::vector<std::string> WithComma(std::vector<std::string> texts) {
    for (auto& t : texts)
        for (auto& c : t)
            if (c == '.') c = ',';
    return texts;
}

inline const std::vector<std::string>& LireCorpus() {
    static const auto corpus = MakeLireCorpus();
    return corpus;
}
inline const std::vector<std::string>& EuroCorpus() {
    static const auto corpus = MakeEuroCorpus();
    return corpus;
}
inline const std::vector<std::string>& LongEuroCorpus() {
    static const auto corpus = MakeLongEuroCorpus();
    return corpus;
}
inline const std::vector<std::string>& ItalianLireCorpus() {
    static const auto corpus = WithComma(LireCorpus());
    return corpus;
}
inline const std::vector<std::string>& ItalianEuroCorpus() {
    static const auto corpus = WithComma(EuroCorpus());
    return corpus;
}

// The benchmarks that run with either decimal mark take it as their argument:
// 0 for the full stop, 1 for the comma; the corpora and the conventions (the
// English or the Italian ones) of that mark.
inline char MarkOf(const benchmark::State& state) { return state.range(0) ? ',' : '.'; }
inline const std::vector<std::string>& LireTextsWithMark(char mark) {
    return mark == ',' ? ItalianLireCorpus() : LireCorpus();
}
inline const std::vector<std::string>& EuroTextsWithMark(char mark) {
    return mark == ',' ? ItalianEuroCorpus() : EuroCorpus();
}
inline const NumberConventions& ConventionsWithMark(char mark) {
    static const NumberConventions point{".", ",", true}, comma{",", ".", true};
    return mark == ',' ? comma : point;
}

// A typical amount behind leading zeros, `length` characters in all: valid at
// every length.
inline std::string LongZeroPaddedText(std::size_t length) {
    const std::string amount = "1234567.89";
    return std::string(length - amount.size(), '0') + amount;
}

inline void CountTexts(benchmark::State& state, std::size_t texts) {
    state.counters["texts"] = static_cast<double>(texts);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * texts));
}

template <class Convert>
void RunTextToText(
    benchmark::State& state, const std::vector<std::string>& corpus, Convert convert) {
    for (auto _ : state) {
        for (const std::string& t : corpus) {
            std::string r = convert(t);
            benchmark::DoNotOptimize(r.data());
            benchmark::ClobberMemory();
        }
    }
    CountTexts(state, corpus.size());
}

}  // namespace valutrix::bench
