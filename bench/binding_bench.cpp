// The page's binding over the core, compiled natively on the software model of
// the extended format: the baseline that web/bench/page-bench.js sets the
// page's conversions against. Each benchmark is one pass over a file of amount
// texts, one per line, converted as the page converts them under en-US (decimal
// mark '.', thousands separator ',' in groups of three).
//
//   valutrix-binding-bench [--benchmark_...] NAME=to-euro|to-lire:FILE...
//
// The time per text is the time of a pass divided by the texts of its file;
// the counter "texts" gives that number.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "web/binding.h"

namespace {

struct Corpus {
    bool toEuro;
    std::vector<std::string> texts;
};

bool ReadLines(const std::string& file, std::vector<std::string>& lines) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    const std::string all{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::string_view rest(all);
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        lines.emplace_back(rest.substr(0, end));
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
    return true;
}

void ConvertAll(benchmark::State& state, const Corpus* corpus) {
    const int toEuro = corpus->toEuro ? 1 : 0;
    // The conventions of en-US, as the page under that language sets them.
    std::memcpy(vx_input(2), ".,", 2);
    vx_set_conventions(1, 1, 1);
    std::size_t outcomeBytes = 0;
    for (auto _ : state) {
        for (const std::string& text : corpus->texts) {
            std::memcpy(vx_input(text.size()), text.data(), text.size());
            benchmark::DoNotOptimize(vx_convert(text.size(), toEuro));
            outcomeBytes += vx_outcome_size();
        }
    }
    benchmark::DoNotOptimize(outcomeBytes);
    state.counters["texts"] = static_cast<double>(corpus->texts.size());
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    static std::vector<Corpus> corpora;
    corpora.reserve(static_cast<std::size_t>(argc));
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const std::size_t equals = arg.find('=');
        const std::size_t colon = arg.find(':', equals == std::string::npos ? 0 : equals);
        const std::string direction = equals == std::string::npos || colon == std::string::npos
                                          ? std::string()
                                          : arg.substr(equals + 1, colon - equals - 1);
        if (direction != "to-euro" && direction != "to-lire") {
            std::fprintf(stderr, "valutrix-binding-bench: '%s' is not NAME=to-euro|to-lire:FILE\n",
                arg.c_str());
            return 2;
        }
        Corpus corpus{direction == "to-euro", {}};
        if (!ReadLines(arg.substr(colon + 1), corpus.texts) || corpus.texts.empty()) {
            std::fprintf(stderr, "valutrix-binding-bench: no texts in '%s'\n",
                arg.substr(colon + 1).c_str());
            return 2;
        }
        corpora.push_back(std::move(corpus));
        benchmark::RegisterBenchmark(arg.substr(0, equals).c_str(), ConvertAll, &corpora.back())
            ->Unit(benchmark::kMillisecond);
    }
    if (corpora.empty()) {
        std::fprintf(stderr,
            "usage: valutrix-binding-bench [--benchmark_...] NAME=to-euro|to-lire:FILE...\n");
        return 2;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
