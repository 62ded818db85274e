// Shared helpers of the fuzz targets. Each target defines
// LLVMFuzzerTestOneInput; a violated property aborts with a message, which
// both libFuzzer and the replay runner report as a failure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#define FUZZ_CHECK(cond, ...)                                                                \
    do {                                                                                     \
        if (!(cond)) {                                                                       \
            std::fprintf(stderr, "%s:%d: property failed: %s\n", __FILE__, __LINE__, #cond); \
            std::fprintf(stderr, __VA_ARGS__);                                               \
            std::fputc('\n', stderr);                                                        \
            std::abort();                                                                    \
        }                                                                                    \
    } while (0)

// The integer whose little-endian bytes are the first `size` of `bytes`
// (at most 8; missing high bytes are zero), by shifts: a corpus entry stands
// for the same number on a processor of either byte order.
inline std::uint64_t LittleEndianBytes(const std::uint8_t* bytes, std::size_t size) {
    std::uint64_t n = 0;
    for (std::size_t i = size < 8 ? size : 8; i > 0; --i) n = n << 8 | bytes[i - 1];
    return n;
}
