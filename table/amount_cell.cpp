#include "table/amount_cell.h"

#include "core/convert.h"
#include "core/exceptions.h"
#include "core/legal.h"
#include "core/message.h"

namespace valutrix::table {

bool AmountConverter::Convert(std::string_view text) {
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
        message_ = MessageWithFullStop(e.Message());
        return false;
    }
}

}  // namespace valutrix::table
