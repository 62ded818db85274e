// The page's binding over the core: the two buffers it owns, the number
// conventions set once, and the one call that converts in either direction,
// catching every failure as its message.
#include "web/binding.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/amount_text.h"
#include "core/convert.h"
#include "core/exceptions.h"
#include "core/locale_number.h"
#include "core/message.h"

namespace {

// A converted amount's outcome: '=' and the result, written in place by the
// core; a failure's: '!' and the message, in a string that keeps its room.
struct Converted {
    char status = '=';
    char text[valutrix::kAmountTextCapacity];
};
static_assert(offsetof(Converted, text) == 1);
Converted converted;
std::string failure;
std::uint32_t outcomeSize = 0;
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
    conventions = valutrix::web::ConventionsAt(input, pointSize, separatorSize, groupsOfThree);
    mark = valutrix::DecimalMarkOf(conventions);
}

const char* vx_convert(std::size_t size, int toEuro) {
    const std::string_view text(input.data(), size < input.size() ? size : input.size());
    // A converted amount allocates nothing here: the core writes the text
    // straight after its status byte.
    try {
        const std::size_t length =
            toEuro ? valutrix::LireTextToEuroChars(text, mark, converted.text)
                   : valutrix::EuroTextToLireChars(text, mark, conventions, converted.text);
        outcomeSize = static_cast<std::uint32_t>(1 + length);
        return &converted.status;
    } catch (const valutrix::Exception& e) {
        failure.assign(1, '!');
        failure += valutrix::MessageWithFullStop(e.Message());
        outcomeSize = static_cast<std::uint32_t>(failure.size());
        return failure.data();
    }
}

std::size_t vx_outcome_size() { return outcomeSize; }

const std::uint32_t* vx_outcome_size_at() { return &outcomeSize; }

}  // extern "C"
