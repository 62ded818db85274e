/*
 * Table tests of MessageWithFullStop and TextBeforeNul: each case pairs an input with the expected
 * output. On failure, the input message is printed so the failing row can be found.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "core/message.h"

namespace valutrix {
namespace {

// Per the table, a full stop is added after letters, digits, ':', '/', '?', ']' and any non-ASCII
// last byte, whether it ends a multibyte character or stands alone. None is added after '.', ')',
// '-', ',', '!', a quote, a blank or a line break, nor to an empty message.
TEST(MessageWithFullStop, LastCharacterDecides) {
    const struct {
        const char* message;
        const char* shown;
    } cases[] = {
        {"'abc' is not a valid floating point value", "'abc' is not a valid floating point value."},
        {"Invalid floating point operation", "Invalid floating point operation."},
        {"Could not convert variant of type (String) into type (Double)",
            "Could not convert variant of type (String) into type (Double)"},
        {"Already ends.", "Already ends."},
        {"", ""},
        {"Prezzo in lire: 5", "Prezzo in lire: 5."},
        {"Ends in a colon:", "Ends in a colon:."},
        {"Ends in a slash/", "Ends in a slash/."},
        {"Ends in a hyphen-", "Ends in a hyphen-"},
        {"Ends in a blank ", "Ends in a blank "},
        {"Ends in a quote'", "Ends in a quote'"},
        {"Ends in a line break\n", "Ends in a line break\n"},
        {"Perch\xC3\xA9", "Perch\xC3\xA9."},                // é, two bytes
        {"Costa 5 \xE2\x82\xAC", "Costa 5 \xE2\x82\xAC."},  // €, three bytes
        {"\xF0\x9F\x92\xB6", "\xF0\x9F\x92\xB6."},          // four bytes
        {"\x80", "\x80."},                                  // a stray continuation byte
        {"why?", "why?."},
        {"a,", "a,"},
        {"'abc'", "'abc'"},
        {"Converti !", "Converti !"},
        {"a]", "a]."},
    };
    for (const auto& c : cases) EXPECT_EQ(MessageWithFullStop(c.message), c.shown) << c.message;
}

TEST(TextBeforeNul, EndsAtTheFirstNul) {
    using namespace std::string_literals;
    // The s suffix makes std::string literals that keep their embedded NULs. Splitting the literal
    // after each \0 stops the next digit from joining it as an octal escape such as \05.
    const std::pair<std::string, std::string> cases[] = {
        {"1000\0abc"s, "1000"},
        {"1000", "1000"},
        {"", ""},
        {"\0"s, ""},
        {"\0"
         "5"s,
            ""},
        {"1\0"
         "2\0"
         "3"s,
            "1"},
    };
    // Cases with text after the NUL show that only the part before the first NUL is kept, whatever
    // follows.
    for (const auto& [text, before] : cases) EXPECT_EQ(TextBeforeNul(text), before);
}

}  // namespace
}  // namespace valutrix
