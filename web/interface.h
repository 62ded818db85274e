// What the page's two bindings share: how a call is exported to JavaScript,
// and the number conventions as the page's scripts hand them over
// (web/interface.js writes them).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "core/locale_number.h"

// A call of a binding that JavaScript makes: kept and exported by the
// WebAssembly build, which needs no list of them beside this mark; a plain
// function in a native build (the benchmark of the binding).
#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#define VX_EXPORT EMSCRIPTEN_KEEPALIVE
#else
#define VX_EXPORT
#endif

namespace valutrix::web {

// The conventions at the start of `given`: its first `pointSize` bytes are
// the decimal point, the next `separatorSize` the thousands separator (none
// when empty); digits group by threes when `groupsOfThree` is not zero.
// Sizes beyond `given` are cut to it.
inline NumberConventions ConventionsAt(
    std::string_view given, std::size_t pointSize, std::size_t separatorSize, int groupsOfThree) {
    NumberConventions conventions;
    conventions.decimalPoint = std::string(given.substr(0, pointSize));
    conventions.thousandsSeparator =
        std::string(given.substr(conventions.decimalPoint.size(), separatorSize));
    conventions.groupsOfThree = groupsOfThree != 0;
    return conventions;
}

// The bytes that the conventions take at the start of the input buffer.
inline std::size_t ConventionsSize(const NumberConventions& conventions) {
    return conventions.decimalPoint.size() + conventions.thousandsSeparator.size();
}

}  // namespace valutrix::web
