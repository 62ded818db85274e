// The one size limit of the batch converter and the page: the longest record
// of a table held whole and the longest line converted, without its line end.
// The messages, the help and the manual page name it by kRecordLimitText, so
// its figure is written here alone.
//
//   constexpr std::string_view kBefore = "longer than ";
//   constexpr std::string_view kAfter = " bytes";
//   kJoinedText<kBefore, kRecordLimitText, kAfter>  // "longer than 1048576 bytes"
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace valutrix::table {

// 1 MiB: far above the 32767 characters that the window's field holds, and
// small enough that a record held whole keeps memory bounded.
inline constexpr std::size_t kRecordLimit = std::size_t{1} << 20;

namespace detail {

constexpr std::size_t DecimalDigitCount(std::size_t n) {
    std::size_t count = 1;
    while (n >= 10) {
        n /= 10;
        ++count;
    }
    return count;
}

template <std::size_t N>
constexpr std::array<char, DecimalDigitCount(N)> DecimalDigits() {
    std::array<char, DecimalDigitCount(N)> digits{};
    std::size_t n = N;
    for (std::size_t i = digits.size(); i-- > 0; n /= 10)
        digits[i] = static_cast<char>('0' + n % 10);
    return digits;
}

template <const std::string_view&... Parts>
struct Joined {
    static constexpr std::array<char, (Parts.size() + ... + 0)> chars = [] {
        std::array<char, (Parts.size() + ... + 0)> out{};
        std::size_t at = 0;
        ((Parts.copy(out.data() + at, Parts.size()), at += Parts.size()), ...);
        return out;
    }();
};

inline constexpr auto kRecordLimitDigits = DecimalDigits<kRecordLimit>();

}  // namespace detail

// The limit in decimal digits, as the messages write it: "1048576".
inline constexpr std::string_view kRecordLimitText(
    detail::kRecordLimitDigits.data(), detail::kRecordLimitDigits.size());

// The texts `Parts` one after the other, put together at compile time, so
// that a message naming the limit is a constant like any other. Each part is
// a constexpr std::string_view of static storage.
template <const std::string_view&... Parts>
inline constexpr std::string_view kJoinedText(
    detail::Joined<Parts...>::chars.data(), detail::Joined<Parts...>::chars.size());

}  // namespace valutrix::table
