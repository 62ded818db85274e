// One amount text converted by the chosen rule, with the results and the
// message that the batch converter writes for it, in its line mode and its
// table mode alike.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "core/locale_number.h"

namespace valutrix::table {

enum class Direction { ToEuro, ToLire };

// Which results an amount gets: the window's, the regulation's, or both.
enum class Mode { Legacy, Legal, Audit };

// The number conventions are parameters: nothing is read from the process.
// The floating-point state must have been set up (valutrix::InitFloatingPoint)
// by the caller, once.
class AmountConverter {
public:
    AmountConverter(Direction direction, Mode mode, char mark, NumberConventions conventions)
        : direction_(direction), mode_(mode), mark_(mark), conventions_(std::move(conventions)) {}

    // Converts `text`. True when it converted: Result() is the window's
    // result (--legal: the legal one), and with Mode::Audit Legal() and
    // Same() are set too. False when it failed: Message() is the error
    // dialog's message with its full stop, its control bytes written as
    // VisibleText writes them. A text holding a NUL fails in every mode.
    //   "10000" (mark ',', ToEuro) -> true, Result() "5,16"
    //   "abc"                      -> false, Message() "'abc' is not a valid floating point value."
    //   "10\r00"                   -> false, Message() "'10\r00' is not a valid ..." (a
    //                                 backslash and an 'r' in the message)
    //   "1000\0" "0"               -> false, Message() "'1000\0000' is not a valid amount: it
    //                                 holds a NUL byte."
    bool Convert(std::string_view text);

    const std::string& Result() const { return result_; }
    const std::string& Legal() const { return legal_; }
    bool Same() const { return same_; }
    const std::string& Message() const { return message_; }

    Direction direction() const { return direction_; }
    Mode mode() const { return mode_; }
    char mark() const { return mark_; }

private:
    Direction direction_;
    Mode mode_;
    char mark_;
    NumberConventions conventions_;
    std::string result_;
    std::string legal_;
    bool same_ = false;
    std::string message_;
};

}  // namespace valutrix::table
