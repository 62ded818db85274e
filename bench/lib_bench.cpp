// The C library's call (valutrix_convert, through the shared library's
// exported symbol) beside the core's own entry point (ConvertAmount) on the
// same texts and requests: the cost of the boundary (the floating-point
// scope, the checks, the copy into the caller's buffer). Both sides keep one
// request across their calls and end with the text in a buffer of their own.
// Each from one thread and from as many threads as there are cores, every
// thread with its own request, result and buffer, so that the throughput
// shows how far the calls scale.
//
// The library's call runs from two callers: one whose x87 status flags are
// clear (a thread that never used the x87 unit, as most callers on x86-64),
// and one whose inexact flag already stands, as it does in the core's own
// loop after its first conversion (the core never clears it). The library
// gives every caller its flags back, so for the first it clears the flag
// that the conversion raised; on x86 the next conversion then raises it
// anew, which the processor does slowly (bench/README.md has the figures).
// bench/lib-bench.sh prints the ratios.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "bench/bench_corpora.h"
#include "core/extended.h"
#include "core/request.h"
#include "valutrix.h"

namespace {

using valutrix::bench::EuroCorpus;
using valutrix::bench::LireCorpus;

struct Case {
    const char* from;
    const char* to;
    bool legacy;
};

// The lire conversions in both modes, and a legal one of another currency.
constexpr Case kCases[] = {
    {"ITL", "EUR", true},
    {"ITL", "EUR", false},
    {"EUR", "ITL", true},
    {"BGN", "EUR", false},
};

// The caller's x87 status flags when it starts converting.
enum CallerFlags { kFlagsClear = 0, kInexactStanding = 1 };

void SetCallerFlags(int flags) {
#if defined(__x86_64__) || defined(__i386__)
    asm volatile("fnclex" : : : "memory");
    if (flags == kInexactStanding) {
        volatile long double third = 1.0L;
        third = third / 3.0L;
        benchmark::DoNotOptimize(third);
    }
#else
    (void)flags;
#endif
}

const char* FlagsLabel(int flags) {
    return flags == kInexactStanding ? ", inexact standing" : ", flags clear";
}

const std::vector<std::string>& TextsOf(const Case& c) {
    return std::string_view(c.from) == "EUR" ? EuroCorpus() : LireCorpus();
}

void CoreEntryPoint(benchmark::State& state) {
    const Case& c = kCases[state.range(0)];
    valutrix::InitFloatingPoint();
    valutrix::ConversionRequest request;
    request.from = valutrix::FindCurrency(c.from);
    request.to = valutrix::FindCurrency(c.to);
    request.mode = c.legacy ? valutrix::Mode::Legacy : valutrix::Mode::Legal;
    const valutrix::NumberConventions conventions;
    valutrix::ConversionResult result;
    const auto& texts = TextsOf(c);
    char out[VALUTRIX_RESULT_CAPACITY];
    std::size_t i = 0;
    for (auto _ : state) {
        const bool converted = valutrix::ConvertAmount(request, texts[i], '.', conventions,
                                   result) == valutrix::Failure::None;
        const std::string& text = converted ? result.result : result.message;
        if (text.size() < sizeof out) {
            std::memcpy(out, text.data(), text.size());
            out[text.size()] = '\0';
        }
        benchmark::DoNotOptimize(out);
        if (++i == texts.size()) i = 0;
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(std::string(c.from) + "->" + c.to + (c.legacy ? " legacy" : " legal"));
}

void LibraryCall(benchmark::State& state) {
    const Case& c = kCases[state.range(0)];
    valutrix_request* request = valutrix_request_new();
    valutrix_request_set_currencies(request, c.from, c.to);
    valutrix_request_set_mode(request, c.legacy ? VALUTRIX_MODE_LEGACY : VALUTRIX_MODE_LEGAL);
    const auto& texts = TextsOf(c);
    char out[VALUTRIX_RESULT_CAPACITY];
    std::size_t length;
    std::size_t i = 0;
    SetCallerFlags(static_cast<int>(state.range(1)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            valutrix_convert(request, texts[i].data(), texts[i].size(), out, sizeof out, &length));
        benchmark::DoNotOptimize(out);
        if (++i == texts.size()) i = 0;
    }
    valutrix_request_free(request);
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(std::string(c.from) + "->" + c.to + (c.legacy ? " legacy" : " legal") +
                   FlagsLabel(static_cast<int>(state.range(1))));
}

const int kCores = static_cast<int>(std::thread::hardware_concurrency());

BENCHMARK(CoreEntryPoint)
    ->DenseRange(0, std::size(kCases) - 1)
    ->UseRealTime()
    ->Threads(1)
    ->Threads(kCores);
BENCHMARK(LibraryCall)
    ->ArgsProduct(
        {benchmark::CreateDenseRange(0, std::size(kCases) - 1, 1), {kFlagsClear, kInexactStanding}})
    ->UseRealTime()
    ->Threads(1)
    ->Threads(kCores);

}  // namespace

// With --corpus lire|euro: writes that corpus, one text a line, for the
// benchmarks of the Python and JavaScript packages to read the same texts.
int main(int argc, char** argv) {
    if (argc == 3 && std::string_view(argv[1]) == "--corpus") {
        for (const std::string& t :
            std::string_view(argv[2]) == "euro" ? EuroCorpus() : LireCorpus())
            std::printf("%s\n", t.c_str());
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
