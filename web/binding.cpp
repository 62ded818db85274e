// The page's binding over the core: the two buffers it owns, the number
// conventions set once, and the one call that converts in either direction,
// catching every failure as its message.
#include "web/binding.h"

#include <cstddef>
#include <string>
#include <string_view>

#include "core/convert.h"
#include "core/exceptions.h"
#include "core/locale_number.h"
#include "core/message.h"

namespace {

std::string outcome;
std::string input;
valutrix::NumberConventions conventions;
char mark = valutrix::DecimalMarkOf(conventions);

}  // namespace

extern "C" {

char* vx_input(std::size_t capacity) {
    if (input.size() < capacity) input.resize(capacity);
    return input.data();
}

void vx_set_conventions(std::size_t pointSize, std::size_t separatorSize, int groupsOfThree) {
    const std::string_view given(input.data(), input.size());
    conventions.decimalPoint = std::string(given.substr(0, pointSize));
    conventions.thousandsSeparator =
        std::string(given.substr(conventions.decimalPoint.size(), separatorSize));
    conventions.groupsOfThree = groupsOfThree != 0;
    mark = valutrix::DecimalMarkOf(conventions);
}

const char* vx_convert(std::size_t size, int toEuro) {
    const std::string_view text(input.data(), size < input.size() ? size : input.size());
    // The outcome keeps its room from call to call: only the result's own
    // text is allocated.
    try {
        outcome.assign(1, '=');
        if (toEuro) {
            outcome += valutrix::LireTextToEuroText(text, mark);
        } else {
            outcome += valutrix::EuroTextToLireText(text, mark, conventions);
        }
    } catch (const valutrix::Exception& e) {
        outcome.assign(1, '!');
        outcome += valutrix::MessageWithFullStop(e.Message());
    }
    return outcome.c_str();
}

std::size_t vx_outcome_size() { return outcome.size(); }

}  // extern "C"
