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
            result_ = toEuro ? LireTextToEuroText(text, mark_)
                             : EuroTextToLireText(text, mark_, conventions_);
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
