// The legal conversions of other currencies next to the window's lire
// conversions, over the same texts (the lire and euro corpora of
// bench_corpora.h, with either decimal mark): BGN to euro and DEM to lire
// (through the euro) against the legacy lire to euro, euro to BGN against the
// legacy euro to lire. The target: no more than the legacy conversion costs.
//   valutrix-bench --benchmark_filter='Bgn|Dem|Legacy'
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/bench_corpora.h"
#include "core/currency.h"
#include "core/legal.h"
#include "core/locale_number.h"
#include "core/request.h"

namespace {

using namespace valutrix::bench;

// Arg: the decimal mark (MarkOf, bench_corpora.h); the national texts are
// the lire corpus.

valutrix::ConversionRequest Legal(std::string_view from, std::string_view to) {
    valutrix::ConversionRequest r;
    r.from = valutrix::FindCurrency(from);
    r.to = valutrix::FindCurrency(to);
    r.mode = valutrix::Mode::Legal;
    return r;
}

void RunLegal(benchmark::State& state, std::string_view from, std::string_view to,
    const std::vector<std::string>& texts) {
    const char mark = MarkOf(state);
    const valutrix::ConversionRequest request = Legal(from, to);
    const valutrix::NumberConventions& conventions = ConventionsWithMark(mark);
    RunTextToText(state, texts, [&](const std::string& t) {
        return valutrix::LegalConvertText(request, t, mark, conventions);
    });
}

void BM_LegalBgnToEuro(benchmark::State& state) {
    RunLegal(state, "BGN", "EUR", LireTextsWithMark(MarkOf(state)));
}
BENCHMARK(BM_LegalBgnToEuro)->Arg(0)->Arg(1);

void BM_LegalEuroToBgn(benchmark::State& state) {
    RunLegal(state, "EUR", "BGN", EuroTextsWithMark(MarkOf(state)));
}
BENCHMARK(BM_LegalEuroToBgn)->Arg(0)->Arg(1);

void BM_LegalDemToLire(benchmark::State& state) {
    RunLegal(state, "DEM", "ITL", LireTextsWithMark(MarkOf(state)));
}
BENCHMARK(BM_LegalDemToLire)->Arg(0)->Arg(1);

// Through the one entry point, its result reused from text to text, as the
// line mode and the table layer call it.
void BM_ConvertAmountBgnToEuro(benchmark::State& state) {
    const char mark = MarkOf(state);
    const valutrix::ConversionRequest request = Legal("BGN", "EUR");
    const valutrix::NumberConventions& conventions = ConventionsWithMark(mark);
    const std::vector<std::string>& texts = LireTextsWithMark(mark);
    valutrix::ConversionResult result;
    for (auto _ : state) {
        for (const std::string& t : texts) {
            valutrix::ConvertAmount(request, t, mark, conventions, result);
            benchmark::DoNotOptimize(result.result.data());
            benchmark::ClobberMemory();
        }
    }
    CountTexts(state, texts.size());
}
BENCHMARK(BM_ConvertAmountBgnToEuro)->Arg(0)->Arg(1);

}  // namespace
