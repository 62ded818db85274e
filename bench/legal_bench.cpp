// The legal conversions next to the window's, each pair over the same texts:
// the typical lire and euro amounts of bench_corpora.h with either decimal
// mark, and texts as long as the window's field holds. The legal one should
// cost no more.
//   valutrix-bench --benchmark_filter='Legal|Legacy'
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/bench_corpora.h"
#include "core/convert.h"
#include "core/legal.h"
#include "core/locale_number.h"

namespace {

using namespace valutrix::bench;

// Arg: the decimal mark (MarkOf, bench_corpora.h).
void BM_LegacyLireToEuro(benchmark::State& state) {
    const char mark = MarkOf(state);
    RunTextToText(state, LireTextsWithMark(mark),
        [&](const std::string& t) { return valutrix::LireTextToEuroText(t, mark); });
}
BENCHMARK(BM_LegacyLireToEuro)->Arg(0)->Arg(1);

void BM_LegalLireToEuro(benchmark::State& state) {
    const char mark = MarkOf(state);
    RunTextToText(state, LireTextsWithMark(mark),
        [&](const std::string& t) { return valutrix::LegalLireTextToEuroText(t, mark); });
}
BENCHMARK(BM_LegalLireToEuro)->Arg(0)->Arg(1);

void BM_LegacyEuroToLire(benchmark::State& state) {
    const char mark = MarkOf(state);
    RunTextToText(state, EuroTextsWithMark(mark), [&](const std::string& t) {
        return valutrix::EuroTextToLireText(t, mark, ConventionsWithMark(mark));
    });
}
BENCHMARK(BM_LegacyEuroToLire)->Arg(0)->Arg(1);

void BM_LegalEuroToLire(benchmark::State& state) {
    const char mark = MarkOf(state);
    RunTextToText(state, EuroTextsWithMark(mark), [&](const std::string& t) {
        return valutrix::LegalEuroTextToLireText(t, mark, ConventionsWithMark(mark));
    });
}
BENCHMARK(BM_LegalEuroToLire)->Arg(0)->Arg(1);

// 32767 characters, the most the window's field holds: a typical amount
// behind leading zeros, and one with a tail of 4000 decimals (more digits
// would overflow the window's extended mantissa, which rejects the text).
const std::vector<std::string>& LongTexts() {
    static const std::vector<std::string> texts = [] {
        const std::string tail = "1234567." + std::string(4000, '3');
        return std::vector<std::string>{
            LongZeroPaddedText(32767), std::string(32767 - tail.size(), '0') + tail};
    }();
    return texts;
}

void BM_LegacyLireToEuroLong(benchmark::State& state) {
    RunTextToText(state, LongTexts(),
        [](const std::string& t) { return valutrix::LireTextToEuroText(t, '.'); });
}
BENCHMARK(BM_LegacyLireToEuroLong);

void BM_LegalLireToEuroLong(benchmark::State& state) {
    RunTextToText(state, LongTexts(),
        [](const std::string& t) { return valutrix::LegalLireTextToEuroText(t, '.'); });
}
BENCHMARK(BM_LegalLireToEuroLong);

void BM_LegacyEuroToLireLong(benchmark::State& state) {
    RunTextToText(state, LongTexts(), [](const std::string& t) {
        return valutrix::EuroTextToLireText(t, '.', ConventionsWithMark('.'));
    });
}
BENCHMARK(BM_LegacyEuroToLireLong);

void BM_LegalEuroToLireLong(benchmark::State& state) {
    RunTextToText(state, LongTexts(), [](const std::string& t) {
        return valutrix::LegalEuroTextToLireText(t, '.', ConventionsWithMark('.'));
    });
}
BENCHMARK(BM_LegalEuroToLireLong);

}  // namespace
