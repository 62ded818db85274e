// Micro-benchmarks of the amount reader, the amount writer and the two text
// conversions, each next to what a developer would otherwise reach for:
//   (a) the C library: strtold, a long double product, nearbyintl rounding,
//       snprintf("%.15Lg");
//   (b) <charconv>: std::from_chars and std::to_chars for double, 15 digits
//       in general format.
// Every case of a group runs over the same corpus of texts, so the ratios that
// bench/run-bench.sh prints compare like with like.
//
// The binary runs on one back-end of the extended format (valutrix-bench on
// the build's, valutrix-bench-soft on the software model; the context line
// "extended_backend" names it). Where the x87 unit exists, the single
// extended operations of both back-ends are also measured side by side. The corpora come from a
// fixed-seed generator and are the same on every run and every machine.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "bench/bench_corpora.h"
#include "core/amount_text.h"
#include "core/convert.h"
#include "core/extended.h"
#include "core/locale_number.h"
#include "core/rate.h"
#include "core/soft_extended.h"
#include "core/variant.h"
#if defined(__x86_64__)
#include "core/x87_extended.h"
#endif

namespace {

using valutrix::Extended;
using namespace valutrix::bench;

// What the writer is given in practice: the euro results of the lire corpus
// and the lire results of the euro corpus, alternating.
const std::vector<double>& TypicalResults() {
    static const auto results = [] {
        std::vector<double> r;
        r.reserve(2 * kCorpusSize);
        for (std::size_t i = 0; i < kCorpusSize; ++i) {
            r.push_back(valutrix::LireToEuro(valutrix::AmountFromText(LireCorpus()[i], '.')));
            double euro = 0;
            const std::string& t = EuroCorpus()[i];
            std::from_chars(t.data(), t.data() + t.size(), euro);
            r.push_back(valutrix::EuroProductToLire(valutrix::NarrowToDouble(
                static_cast<Extended>(euro) * static_cast<Extended>(valutrix::LirePerEuro))));
        }
        return r;
    }();
    return results;
}

const valutrix::NumberConventions& ItalianConventions() {
    static const auto c = valutrix::NumberConventionsOf("it_IT.UTF-8");
    return c;
}

// ---- baseline (a): the C library pipeline ---------------------------------

constexpr long double kCLirePerEuro = 1936.27L;
constexpr long double kCEuroPerLira = 1 / 1936.27L;

long double CLibraryRead(const std::string& text) {
    char* end;
    const long double x = std::strtold(text.c_str(), &end);
    if (end == text.c_str() || *end != '\0') throw std::invalid_argument(text);
    return x;
}

std::string CLibraryWrite(long double x) {
    char buf[48];
    const int n = std::snprintf(buf, sizeof buf, "%.15Lg", x);
    return std::string(buf, static_cast<std::size_t>(n));
}

std::string CLibraryLireToEuro(const std::string& text) {
    const long double euro = CLibraryRead(text) * kCEuroPerLira;
    return CLibraryWrite(nearbyintl(euro * 100) / 100);
}

std::string CLibraryEuroToLire(const std::string& text) {
    return CLibraryWrite(nearbyintl(CLibraryRead(text) * kCLirePerEuro));
}

// ---- reading ------------------------------------------------------------------

void BM_AmountFromText(benchmark::State& state) {
    for (auto _ : state) {
        for (const std::string& t : LireCorpus()) {
            Extended v = valutrix::AmountFromText(t, '.');
            benchmark::DoNotOptimize(v);
        }
    }
    CountTexts(state, LireCorpus().size());
}
BENCHMARK(BM_AmountFromText);

void BM_FromChars(benchmark::State& state) {
    for (auto _ : state) {
        for (const std::string& t : LireCorpus()) {
            double v;
            std::from_chars(t.data(), t.data() + t.size(), v, std::chars_format::general);
            benchmark::DoNotOptimize(v);
        }
    }
    CountTexts(state, LireCorpus().size());
}
BENCHMARK(BM_FromChars);

void BM_Strtold(benchmark::State& state) {
    for (auto _ : state) {
        for (const std::string& t : LireCorpus()) {
            long double v = CLibraryRead(t);
            benchmark::DoNotOptimize(v);
        }
    }
    CountTexts(state, LireCorpus().size());
}
BENCHMARK(BM_Strtold);

// ---- writing ------------------------------------------------------------------

void BM_AmountToChars(benchmark::State& state) {
    for (auto _ : state) {
        for (double v : TypicalResults()) {
            char buf[valutrix::kAmountTextCapacity];
            std::size_t n = valutrix::AmountToChars(v, '.', buf);
            benchmark::DoNotOptimize(n);
            benchmark::DoNotOptimize(buf);
        }
    }
    CountTexts(state, TypicalResults().size());
}
BENCHMARK(BM_AmountToChars);

void BM_AmountToText(benchmark::State& state) {
    for (auto _ : state) {
        for (double v : TypicalResults()) {
            std::string s = valutrix::AmountToText(v, '.');
            benchmark::DoNotOptimize(s.data());
            benchmark::ClobberMemory();
        }
    }
    CountTexts(state, TypicalResults().size());
}
BENCHMARK(BM_AmountToText);

void BM_ToChars15General(benchmark::State& state) {
    for (auto _ : state) {
        for (double v : TypicalResults()) {
            char buf[valutrix::kAmountTextCapacity];
            auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 15);
            benchmark::DoNotOptimize(r.ptr);
            benchmark::DoNotOptimize(buf);
        }
    }
    CountTexts(state, TypicalResults().size());
}
BENCHMARK(BM_ToChars15General);

void BM_ToCharsShortest(benchmark::State& state) {
    for (auto _ : state) {
        for (double v : TypicalResults()) {
            char buf[valutrix::kAmountTextCapacity];
            auto r = std::to_chars(buf, buf + sizeof buf, v);
            benchmark::DoNotOptimize(r.ptr);
            benchmark::DoNotOptimize(buf);
        }
    }
    CountTexts(state, TypicalResults().size());
}
BENCHMARK(BM_ToCharsShortest);

void BM_Snprintf15Lg(benchmark::State& state) {
    for (auto _ : state) {
        for (double v : TypicalResults()) {
            char buf[48];
            int n = std::snprintf(buf, sizeof buf, "%.15Lg", static_cast<long double>(v));
            benchmark::DoNotOptimize(n);
            benchmark::DoNotOptimize(buf);
        }
    }
    CountTexts(state, TypicalResults().size());
}
BENCHMARK(BM_Snprintf15Lg);

// ---- whole conversions ------------------------------------------------------

void BM_LireTextToEuroText(benchmark::State& state) {
    RunTextToText(state, LireCorpus(),
        [](const std::string& t) { return valutrix::LireTextToEuroText(t, '.'); });
}
BENCHMARK(BM_LireTextToEuroText);

void BM_CLibraryLireToEuro(benchmark::State& state) {
    RunTextToText(state, LireCorpus(), CLibraryLireToEuro);
}
BENCHMARK(BM_CLibraryLireToEuro);

// Through the user's conventions (the environment's numeric locale, here C),
// as the window and the batch converter call it.
void BM_EuroTextToLireText(benchmark::State& state) {
    RunTextToText(state, EuroCorpus(),
        [](const std::string& t) { return valutrix::EuroTextToLireText(t, '.'); });
}
BENCHMARK(BM_EuroTextToLireText);

// The same with the conventions given: without the environment look-up.
void BM_EuroTextToLireTextGivenConventions(benchmark::State& state) {
    static const valutrix::NumberConventions c;
    RunTextToText(state, EuroCorpus(),
        [](const std::string& t) { return valutrix::EuroTextToLireText(t, '.', c); });
}
BENCHMARK(BM_EuroTextToLireTextGivenConventions);

void BM_CLibraryEuroToLire(benchmark::State& state) {
    RunTextToText(state, EuroCorpus(), CLibraryEuroToLire);
}
BENCHMARK(BM_CLibraryEuroToLire);

// Euro texts past the short path: the reader of euro texts alone, then the
// whole conversion.
void BM_ReadLocaleNumberLongEuro(benchmark::State& state) {
    static const valutrix::NumberConventions c;
    const auto& corpus = LongEuroCorpus();
    for (auto _ : state) {
        for (const std::string& t : corpus) {
            double v = 0;
            std::uint32_t status = valutrix::ReadLocaleNumber(t, c, v);
            benchmark::DoNotOptimize(status);
            benchmark::DoNotOptimize(v);
        }
    }
    CountTexts(state, corpus.size());
}
BENCHMARK(BM_ReadLocaleNumberLongEuro);

void BM_EuroTextToLireTextLongEuro(benchmark::State& state) {
    static const valutrix::NumberConventions c;
    RunTextToText(state, LongEuroCorpus(),
        [](const std::string& t) { return valutrix::EuroTextToLireText(t, '.', c); });
}
BENCHMARK(BM_EuroTextToLireTextLongEuro);

// The Italian user's case: decimal comma, '.' as thousands separator.
void BM_LireTextToEuroTextItalian(benchmark::State& state) {
    RunTextToText(state, ItalianLireCorpus(),
        [](const std::string& t) { return valutrix::LireTextToEuroText(t, ','); });
}
BENCHMARK(BM_LireTextToEuroTextItalian);

void BM_EuroTextToLireTextItalian(benchmark::State& state) {
    RunTextToText(state, ItalianEuroCorpus(), [](const std::string& t) {
        return valutrix::EuroTextToLireText(t, ',', ItalianConventions());
    });
}
BENCHMARK(BM_EuroTextToLireTextItalian);

// ---- long texts ---------------------------------------------------------------
// 32767 characters is the most a line edit holds. Lengths from 1k up show
// that the cost per character stays flat.

// `length` characters of random digits with a '.' after the first: past about
// 4900 digits the mantissa leaves the extended range, so the longer ones are
// rejected, but only after every character has been read.
std::string LongDigitsText(std::size_t length) {
    Draw draw(kSeed + 2);
    std::string t = draw.Number(1) + '.';
    t += draw.AnyDigits(static_cast<unsigned>(length - t.size()));
    return t;
}

void LongLengths(benchmark::internal::Benchmark* b) {
    for (int length : {1024, 4096, 16384, 32767}) b->Arg(length);
}

void CountChars(benchmark::State& state, std::size_t chars) {
    state.counters["chars"] = static_cast<double>(chars);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * chars));
}

void BM_TryAmountFromTextLongDigits(benchmark::State& state) {
    const std::string t = LongDigitsText(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        Extended v = 0;
        bool ok = valutrix::TryAmountFromText(t, '.', v);
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(v);
    }
    CountChars(state, t.size());
}
BENCHMARK(BM_TryAmountFromTextLongDigits)->Apply(LongLengths);

void BM_FromCharsLongDigits(benchmark::State& state) {
    const std::string t = LongDigitsText(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        double v = 0;
        auto r = std::from_chars(t.data(), t.data() + t.size(), v);
        benchmark::DoNotOptimize(r.ptr);
        benchmark::DoNotOptimize(v);
    }
    CountChars(state, t.size());
}
BENCHMARK(BM_FromCharsLongDigits)->Apply(LongLengths);

void BM_LireTextToEuroTextLong(benchmark::State& state) {
    const std::string t = LongZeroPaddedText(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        std::string r = valutrix::LireTextToEuroText(t, '.');
        benchmark::DoNotOptimize(r.data());
        benchmark::ClobberMemory();
    }
    CountChars(state, t.size());
}
BENCHMARK(BM_LireTextToEuroTextLong)->Apply(LongLengths);

void BM_EuroTextToLireTextLong(benchmark::State& state) {
    const std::string t = LongZeroPaddedText(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        std::string r = valutrix::EuroTextToLireText(t, '.');
        benchmark::DoNotOptimize(r.data());
        benchmark::ClobberMemory();
    }
    CountChars(state, t.size());
}
BENCHMARK(BM_EuroTextToLireTextLong)->Apply(LongLengths);

// ---- single extended operations, x87 unit and software model -------------------

#if defined(__x86_64__)

// Operands as the conversions meet them: amounts times the rate, quotients
// by 0.01, narrowing to double.
template <class T>
const std::vector<T>& ExtendedOperands() {
    static const auto operands = [] {
        std::vector<T> v;
        Draw draw(kSeed + 3);
        for (std::size_t i = 0; i < 1024; ++i)
            v.push_back(T(static_cast<double>(draw.Between(1, 1000000000)) / 7));
        return v;
    }();
    return operands;
}

template <class T>
void BM_ExtendedProduct(benchmark::State& state) {
    const auto& v = ExtendedOperands<T>();
    const T rate = T(1) / T(valutrix::LirePerEuro);
    for (auto _ : state)
        for (const T& x : v) {
            T p = x * rate;
            benchmark::DoNotOptimize(p);
        }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * v.size()));
}
BENCHMARK(BM_ExtendedProduct<long double>)->Name("BM_ExtendedProduct/x87");
BENCHMARK(BM_ExtendedProduct<valutrix::SoftExtended>)->Name("BM_ExtendedProduct/soft");

template <class T>
void BM_ExtendedQuotient(benchmark::State& state) {
    const auto& v = ExtendedOperands<T>();
    const T factor = T(0.01);
    for (auto _ : state)
        for (const T& x : v) {
            T q = x / factor;
            benchmark::DoNotOptimize(q);
        }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * v.size()));
}
BENCHMARK(BM_ExtendedQuotient<long double>)->Name("BM_ExtendedQuotient/x87");
BENCHMARK(BM_ExtendedQuotient<valutrix::SoftExtended>)->Name("BM_ExtendedQuotient/soft");

template <class T>
void BM_ExtendedRoundAndNarrow(benchmark::State& state) {
    const auto& v = ExtendedOperands<T>();
    for (auto _ : state)
        for (const T& x : v) {
            double d = valutrix::NarrowToDouble(T(valutrix::RoundToInt64(x)));
            benchmark::DoNotOptimize(d);
        }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * v.size()));
}
BENCHMARK(BM_ExtendedRoundAndNarrow<long double>)->Name("BM_ExtendedRoundAndNarrow/x87");
BENCHMARK(BM_ExtendedRoundAndNarrow<valutrix::SoftExtended>)
    ->Name("BM_ExtendedRoundAndNarrow/soft");

#endif

// How often the C library pipeline gives the core's text on the corpus: it is
// the quick alternative, not an exact one.
std::string Agreement(const std::vector<std::string>& corpus,
    std::string (*core)(const std::string&), std::string (*clib)(const std::string&)) {
    std::size_t same = 0;
    for (const std::string& t : corpus) same += core(t) == clib(t);
    return std::to_string(same) + " of " + std::to_string(corpus.size());
}

}  // namespace

int main(int argc, char** argv) {
    // The C numeric locale for everything: strtold and the locale number
    // reader then both take '.', as the corpora are written.
    setenv("LC_ALL", "C", 1);
    valutrix::InitFloatingPoint();

    benchmark::AddCustomContext("extended_backend", valutrix::kExtendedBackEnd);
    benchmark::AddCustomContext("lire_to_euro_clib_agrees",
        Agreement(
            LireCorpus(), [](const std::string& t) { return valutrix::LireTextToEuroText(t, '.'); },
            CLibraryLireToEuro));
    benchmark::AddCustomContext("euro_to_lire_clib_agrees",
        Agreement(
            EuroCorpus(), [](const std::string& t) { return valutrix::EuroTextToLireText(t, '.'); },
            CLibraryEuroToLire));

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
