// The page's binding over the core: the two buffers it owns and the one call
// that converts in either direction, catching every failure as its message.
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

}  // namespace

extern "C" {

char* vx_input(std::size_t capacity) {
    if (input.size() < capacity) input.resize(capacity);
    return input.data();
}

const char* vx_convert(std::size_t size, int toEuro, int mark, const char* decimalPoint,
    const char* thousandsSeparator, int groupsOfThree) {
    const std::string_view text(input.data(), size < input.size() ? size : input.size());
    outcome.clear();
    try {
        if (toEuro) {
            outcome = "=" + valutrix::LireTextToEuroText(text, static_cast<char>(mark));
        } else {
            valutrix::NumberConventions conventions;
            conventions.decimalPoint = decimalPoint;
            conventions.thousandsSeparator = thousandsSeparator;
            conventions.groupsOfThree = groupsOfThree != 0;
            outcome =
                "=" + valutrix::EuroTextToLireText(text, static_cast<char>(mark), conventions);
        }
    } catch (const valutrix::Exception& e) {
        outcome = "!" + valutrix::MessageWithFullStop(e.Message());
    }
    return outcome.c_str();
}

std::size_t vx_outcome_size() { return outcome.size(); }

}  // extern "C"
