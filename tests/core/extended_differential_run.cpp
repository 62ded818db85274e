// The long run of the differential comparison between the software model and
// the x87 unit:
//   extended_differential_run [operations per kind, default 100000000] [seed]
// Prints, for each kind of operation, the count, the differences and the
// time; the first differences are shown. Exit status 1 if there is any.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "extended_differential.h"

int main(int argc, char** argv) {
    using namespace valutrix::differential;
    const unsigned long long count = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 100000000ull;
    const unsigned long long seed = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 20261217ull;
    PrepareX87();
    unsigned long long total = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int k = 0; k < kOpCount; ++k) {
        const Op op = static_cast<Op>(k);
        Generator generator(seed + static_cast<unsigned long long>(k));
        unsigned long long differences = 0;
        const auto opStart = std::chrono::steady_clock::now();
        for (unsigned long long i = 0; i < count; ++i) {
            valutrix::ExtendedBits a, b;
            generator.Next(op, a, b);
            const std::string d = Check(op, a, b);
            if (!d.empty() && ++differences <= 5) std::printf("  %s\n", d.c_str());
        }
        const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - opStart;
        std::printf("%-22s %llu operations, %llu differences, %.1f s\n", Name(op), count,
            differences, seconds.count());
        std::fflush(stdout);
        total += differences;
    }
    const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
    std::printf("all kinds: %llu differences, %.1f s\n", total, seconds.count());
    return total ? 1 : 0;
}
