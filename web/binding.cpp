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

// A buffer of `size` bytes for the next amount text, written by the caller.
char* vx_input(std::size_t size) {
    input.resize(size);
    return input.data();
}

// Converts the amount text in the input buffer: lire to euro when `toEuro` is
// not zero, else euro to lire with the euro reader's conventions given.
// Returns the outcome; vx_outcome_size gives its length in bytes.
const char* vx_convert(int toEuro, int mark, const char* decimalPoint,
    const char* thousandsSeparator, int groupsOfThree) {
    outcome.clear();
    try {
        if (toEuro) {
            outcome = "=" + valutrix::LireTextToEuroText(input, static_cast<char>(mark));
        } else {
            valutrix::NumberConventions conventions;
            conventions.decimalPoint = decimalPoint;
            conventions.thousandsSeparator = thousandsSeparator;
            conventions.groupsOfThree = groupsOfThree != 0;
            outcome =
                "=" + valutrix::EuroTextToLireText(input, static_cast<char>(mark), conventions);
        }
    } catch (const valutrix::Exception& e) {
        outcome = "!" + valutrix::MessageWithFullStop(e.Message());
    }
    return outcome.c_str();
}

std::size_t vx_outcome_size() { return outcome.size(); }

}  // extern "C"
