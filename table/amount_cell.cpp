#include "table/amount_cell.h"

#include "core/convert.h"
#include "core/exceptions.h"
#include "core/legal.h"
#include "core/message.h"
#include "table/cell_text.h"

namespace valutrix::table {

bool AmountConverter::Convert(std::string_view text) {
    // The window's field cannot hold a NUL, and its readers stop at one; in
    // a file's bytes it is no part of an amount, so the text is refused
    // whole rather than read up to it.
    if (text.find('\0') != std::string_view::npos) {
        message_ = "'" + VisibleText(text) + "' is not a valid amount: it holds a NUL byte.";
        return false;
    }
    try {
        const bool toEuro = direction_ == Direction::ToEuro;
        if (mode_ != Mode::Legal) {
            // Written in place and copied into the result, which keeps its
            // room from cell to cell.
            char out[kAmountTextCapacity];
            result_.assign(out, toEuro ? LireTextToEuroChars(text, mark_, out)
                                       : EuroTextToLireChars(text, mark_, conventions_, out));
        }
        if (mode_ != Mode::Legacy) {
            // With Mode::Audit both must convert before the amount counts.
            std::string& legal = mode_ == Mode::Legal ? result_ : legal_;
            legal = toEuro ? LegalLireTextToEuroText(text, mark_)
                           : LegalEuroTextToLireText(text, mark_, conventions_);
        }
        if (mode_ == Mode::Audit) same_ = SameAmount(result_, legal_, mark_);
        return true;
    } catch (const Exception& e) {
        // The window's message, the text it quotes made safe for a terminal.
        message_ = VisibleText(MessageWithFullStop(e.Message()));
        return false;
    }
}

}  // namespace valutrix::table
