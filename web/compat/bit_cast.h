// Emscripten 3.1.6's C++ library has no std::bit_cast; the compiler's builtin
// does the same, so the core's uses of it compile unchanged.
#pragma once
#include <bit>
#include <version>
#if !defined(__cpp_lib_bit_cast)
namespace std {
template <class To, class From>
constexpr To bit_cast(const From& from) noexcept {
    static_assert(sizeof(To) == sizeof(From));
    return __builtin_bit_cast(To, from);
}
}  // namespace std
#endif
