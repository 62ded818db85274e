// The page's binding over the core: one call that converts an amount text in
// either direction with the conventions the page passes, and returns either
// the result or the message the error dialog shows (with its full stop).
//
// The outcome is one byte followed by the text: '=' for a converted amount,
// '!' for a failure. The text lives in a buffer owned here until the next call.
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

// Room for at least `capacity` bytes of amount text, written by the caller.
// The address stays the same until a later call asks for more room.
char* vx_input(std::size_t capacity) {
    if (input.size() < capacity) input.resize(capacity);
    return input.data();
}

// Converts the amount text in the first `size` bytes of the input buffer:
// lire to euro when `toEuro` is not zero, else euro to lire with the euro
// reader's conventions given. Returns the outcome; vx_outcome_size gives its
// length in bytes.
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
