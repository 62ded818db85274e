// The variant layer of the euro-to-lire conversion: the euro text, a value
// of the String kind, times the rate, one of the Double kind, as the window's
// rules have it, with the statuses and the exceptions of that layer. Its one
// use, a String times a Double, is written out as the two steps the rules
// give it: the text's value as a double (StringToDouble), then the product
// (ProductOfDoubles). A tagged value that held the text would copy it first,
// an allocation per conversion, and would choose between kinds that never
// differ; the kinds live on in the messages (VarType).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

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

// The kinds of the conversion's two operands, with the codes of the variant
// layer.
enum class VarType : std::uint16_t { Double = 5, String = 0x0100 };

// The kind's name as messages show it: "Double", "String".
std::string_view VarTypeName(VarType type);

// Raises the exception that a failed conversion from `from` to `to` with the
// given status stands for:
//   0x80020005 -> EVariantTypeCastError "Could not convert variant of type
//                 (String) into type (Double)"
//   0x8002000A -> EVariantOverflowError "Overflow while converting ..."
//   an unknown status -> EVariantError "Invalid variant operation ($8000ABCD)"
[[noreturn]] void RaiseVariantError(std::uint32_t status, VarType from, VarType to);

// Outcomes of the locale number reader as the variant layer has them.
inline constexpr std::uint32_t kStatusOk = 0;
inline constexpr std::uint32_t kStatusTypeMismatch = 0x80020005;  // not a number
inline constexpr std::uint32_t kStatusOverflow = 0x8002000A;      // beyond double range

// The locale number reader with the statuses of the variant layer: reads
// `text` by `conventions` (ReadLocaleDecimal) and returns kStatusOk with
// `value` set, or kStatusTypeMismatch, or kStatusOverflow.
std::uint32_t ReadLocaleNumber(
    std::string_view text, const NumberConventions& conventions, double& value);

// Raises what StringToDouble raises for a text that neither reader accepts,
// `read` being the locale number reader's outcome for it (ReadLocaleDecimal,
// never kValue), through the status it stands for:
//   kOverflow -> EVariantOverflowError
//   kNotANumber, kUndecided -> EVariantTypeCastError (String to Double)
// StringToDouble fails through it, and so do the other readers of euro texts
// (legal.h), which fail as the window's conversion does.
[[noreturn]] void RaiseStringToDoubleError(DecimalRead read);

// How a String operand becomes a number: the locale number reader with
// `conventions` first, then the strict amount reader with `fallbackMark`.
struct TextNumberRules {
    const NumberConventions& conventions;
    char fallbackMark;
};

// The value of a String operand as a double: the locale number reader's
// value unchanged where it accepts the text; else the strict reader's value
// narrowed to double (EOverflow beyond the double range); where neither
// accepts it, the exception of the locale number reader's status (String to
// Double).
//   " 1,5 " (Italian rules) -> 1.5     "1e400" -> EOverflow
//   "1e5000" -> EVariantOverflowError  "abc" -> EVariantTypeCastError
double StringToDouble(std::string_view text, const TextNumberRules& rules);

// The product of two Double operands: formed in extended and narrowed to
// double (EOverflow beyond the double range).
//   ProductOfDoubles(50, LirePerEuro) -> 96813.5
double ProductOfDoubles(double left, double right);

}  // namespace valutrix
