// The legal conversions next to the window's, each pair over the same texts:
// typical lire and euro amounts with either decimal mark, and texts as long
// as the window's field holds. The legal one should cost no more.
//   valutrix-bench --benchmark_filter='Legal|Legacy'
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "core/convert.h"
#include "core/legal.h"
#include "core/locale_number.h"

namespace {

constexpr std::size_t kTexts = 4096;

// Fixed-seed texts, the same on every run: lire as whole amounts of 1 to 12
// digits, with one to three decimals, or in exponent form; euro with 1 to 9
// digits and none, one or two decimals.
std::vector<std::string> MakeTexts(bool lire, char mark) {
    std::mt19937_64 engine(lire ? 1936 : 2002);
    auto random = [&] { return static_cast<unsigned>(engine() >> 32); };
    auto digits = [&](unsigned count) {
        std::string s(1, static_cast<char>('1' + random() % 9));
        while (s.size() < count) s += static_cast<char>('0' + random() % 10);
        return s;
    };
    std::vector<std::string> texts;
    for (std::size_t i = 0; i < kTexts; ++i) {
        std::string t;
        if (lire) {
            switch (i % 4) {
                case 0:
                case 1: t = digits(1 + random() % 12); break;
                case 2: t = digits(1 + random() % 9) + mark + digits(1 + random() % 3); break;
                default: t = digits(1 + random() % 3) + 'E' + std::to_string(random() % 10);
            }
        } else {
            t = digits(1 + random() % 9);
            if (const unsigned decimals = random() % 3) t += mark + digits(decimals);
        }
        texts.push_back(std::move(t));
    }
    return texts;
}

const valutrix::NumberConventions& Conventions(char mark) {
    static const valutrix::NumberConventions point{".", ",", true}, comma{",", ".", true};
    return mark == ',' ? comma : point;
}

template <class Convert>
void Run(benchmark::State& state, const std::vector<std::string>& texts, Convert convert) {
    for (auto _ : state) {
        for (const std::string& t : texts) {
            std::string r = convert(t);
            benchmark::DoNotOptimize(r.data());
            benchmark::ClobberMemory();
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * texts.size()));
}

// Arg: 0 for the full stop, 1 for the comma.
char MarkOf(const benchmark::State& state) { return state.range(0) ? ',' : '.'; }

void BM_LegacyLireToEuro(benchmark::State& state) {
    const char mark = MarkOf(state);
    const auto texts = MakeTexts(true, mark);
    Run(state, texts, [&](const std::string& t) { return valutrix::LireTextToEuroText(t, mark); });
}
BENCHMARK(BM_LegacyLireToEuro)->Arg(0)->Arg(1);

void BM_LegalLireToEuro(benchmark::State& state) {
    const char mark = MarkOf(state);
    const auto texts = MakeTexts(true, mark);
    Run(state, texts,
        [&](const std::string& t) { return valutrix::LegalLireTextToEuroText(t, mark); });
}
BENCHMARK(BM_LegalLireToEuro)->Arg(0)->Arg(1);

void BM_LegacyEuroToLire(benchmark::State& state) {
    const char mark = MarkOf(state);
    const auto texts = MakeTexts(false, mark);
    Run(state, texts, [&](const std::string& t) {
        return valutrix::EuroTextToLireText(t, mark, Conventions(mark));
    });
}
BENCHMARK(BM_LegacyEuroToLire)->Arg(0)->Arg(1);

void BM_LegalEuroToLire(benchmark::State& state) {
    const char mark = MarkOf(state);
    const auto texts = MakeTexts(false, mark);
    Run(state, texts, [&](const std::string& t) {
        return valutrix::LegalEuroTextToLireText(t, mark, Conventions(mark));
    });
}
BENCHMARK(BM_LegalEuroToLire)->Arg(0)->Arg(1);

// 32767 characters, the most the window's field holds: a typical amount
// behind leading zeros, and one with a tail of 4000 decimals (more digits
// would overflow the window's extended mantissa, which rejects the text).
std::vector<std::string> LongTexts() {
    const std::string amount = "1234567.89";
    const std::string tail = "1234567." + std::string(4000, '3');
    return {std::string(32767 - amount.size(), '0') + amount,
        std::string(32767 - tail.size(), '0') + tail};
}

void BM_LegacyLireToEuroLong(benchmark::State& state) {
    Run(state, LongTexts(),
        [](const std::string& t) { return valutrix::LireTextToEuroText(t, '.'); });
}
BENCHMARK(BM_LegacyLireToEuroLong);

void BM_LegalLireToEuroLong(benchmark::State& state) {
    Run(state, LongTexts(),
        [](const std::string& t) { return valutrix::LegalLireTextToEuroText(t, '.'); });
}
BENCHMARK(BM_LegalLireToEuroLong);

void BM_LegacyEuroToLireLong(benchmark::State& state) {
    Run(state, LongTexts(), [](const std::string& t) {
        return valutrix::EuroTextToLireText(t, '.', Conventions('.'));
    });
}
BENCHMARK(BM_LegacyEuroToLireLong);

void BM_LegalEuroToLireLong(benchmark::State& state) {
    Run(state, LongTexts(), [](const std::string& t) {
        return valutrix::LegalEuroTextToLireText(t, '.', Conventions('.'));
    });
}
BENCHMARK(BM_LegalEuroToLireLong);

}  // namespace
