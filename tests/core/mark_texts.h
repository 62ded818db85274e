// Amount texts for either decimal mark: the tables of the conversion tests
// are written with commas and run with ',' and '.' both.
#pragma once

#include <string>

#include "core/number_conventions.h"

namespace valutrix::testing_support {

inline const NumberConventions kItalian{",", ".", true};
inline const NumberConventions kEnglish{".", ",", true};

// The conventions whose decimal separator is `mark`.
inline const NumberConventions& ConventionsOf(char mark) {
    return mark == ',' ? kItalian : kEnglish;
}

// `text` with every ',' written as `mark`.
inline std::string WithMark(std::string text, char mark) {
    for (char& c : text)
        if (c == ',') c = mark;
    return text;
}

}  // namespace valutrix::testing_support
