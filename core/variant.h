// A tagged value of the kinds Empty, Double and String, and the arithmetic
// that the euro-to-lire conversion does on it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "core/exceptions.h"
#include "core/locale_number.h"

namespace valutrix {

VALUTRIX_EXCEPTION(EVariantError, Exception);
VALUTRIX_EXCEPTION(EVariantTypeCastError, EVariantError);
VALUTRIX_EXCEPTION(EVariantOverflowError, EVariantError);
VALUTRIX_EXCEPTION(EVariantNotImplError, EVariantError);
VALUTRIX_EXCEPTION(EVariantUnexpectedError, EVariantError);
VALUTRIX_EXCEPTION(EVariantBadVarTypeError, EVariantError);
VALUTRIX_EXCEPTION(EVariantInvalidOpError, EVariantError);
VALUTRIX_EXCEPTION(EVariantBadIndexError, EVariantError);
VALUTRIX_EXCEPTION(EVariantArrayLockedError, EVariantError);
VALUTRIX_EXCEPTION(EVariantOutOfMemoryError, EVariantError);
VALUTRIX_EXCEPTION(EVariantInvalidArgError, EVariantError);

enum class VarType : std::uint16_t { Empty = 0, Double = 5, String = 0x0100 };

// The kind's name as messages show it: "Empty", "Double", "String".
std::string_view VarTypeName(VarType type);

// Raises the exception that a failed conversion from `from` to `to` with the
// given status stands for:
//   0x80020005 -> EVariantTypeCastError "Could not convert variant of type
//                 (String) into type (Double)"
//   0x8002000A -> EVariantOverflowError "Overflow while converting ..."
//   an unknown status -> EVariantError "Invalid variant operation ($8000ABCD)"
[[noreturn]] void RaiseVariantError(std::uint32_t status, VarType from, VarType to);

// How a String operand becomes a number: the locale number reader with
// `conventions` first, then the strict amount reader with `fallbackMark`.
struct TextNumberRules {
    const NumberConventions& conventions;
    char fallbackMark;
};

class Variant {
public:
    Variant() = default;
    explicit Variant(double value) : value_(value) {}
    explicit Variant(std::string text) : value_(std::move(text)) {}

    VarType Type() const;

    // The value as a double: a Double's own value unchanged; a String read by
    // `rules` (EVariant... when neither reader accepts it, EOverflow when the
    // strict reader's value lies beyond the double range). An Empty value
    // cannot be converted.
    double ToDouble(const TextNumberRules& rules) const;

    // The text of a String (empty for the other kinds).
    const std::string& Text() const;

private:
    std::variant<std::monostate, double, std::string> value_;
};

// left * right. For Double and String operands both are converted to double,
// left first, and the product is formed in extended and narrowed to double
// (EOverflow beyond the double range); the result is a Double. Neither operand
// changes.
Variant Multiply(const Variant& left, const Variant& right, const TextNumberRules& rules);

// The two steps of Variant operations on their own, for a caller that has
// the text but no String to hold it: a String's value as ToDouble reads it,
// and the product as Multiply forms it from the two doubles.
double StringToDouble(std::string_view text, const TextNumberRules& rules);
double ProductOfDoubles(double left, double right);

}  // namespace valutrix
