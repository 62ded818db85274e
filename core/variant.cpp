/*
 * Turns a String operand into a double and multiplies two doubles for the variant layer, and maps
 * that layer's statuses to its exceptions. StringToDouble tries the locale number reader, then the
 * strict amount reader. Where neither accepts the text, the locale reader's outcome is turned into
 * a status (StatusOf), and RaiseVariantError throws the matching exception.
 */
#include "core/variant.h"

#include <cstddef>
#include <string>

#include "core/amount_text.h"
#include "core/extended.h"

namespace valutrix {

// A value outside the two enumerators, such as one cast from a raw code, falls through the switch
// to "Unknown".
std::string_view VarTypeName(VarType type) {
    switch (type) {
        case VarType::Double: return "Double";
        case VarType::String: return "String";
    }
    return "Unknown";
}

void RaiseVariantError(std::uint32_t status, VarType from, VarType to) {
    // For String to Double, conversion("Could not convert") gives "Could not convert variant of
    // type (String) into type (Double)".
    auto conversion = [&](std::string_view head) {
        std::string m(head);
        m += " variant of type (";
        m += VarTypeName(from);
        m += ") into type (";
        m += VarTypeName(to);
        m += ')';
        return m;
    };
    switch (status) {
        case 0x80020005: throw EVariantTypeCastError(conversion("Could not convert"));
        case 0x8002000A: throw EVariantOverflowError(conversion("Overflow while converting"));
        case 0x80004001: throw EVariantNotImplError("Operation not supported");
        case 0x8000FFFF: throw EVariantUnexpectedError("Unexpected variant error");
        case 0x80020008: throw EVariantBadVarTypeError("Invalid variant type");
        case 0x80020009: throw EVariantInvalidOpError("Invalid variant operation");
        case 0x8002000B: throw EVariantBadIndexError("Variant array index out of bounds");
        case 0x8002000D: throw EVariantArrayLockedError("Variant array is locked");
        case 0x8007000E: throw EVariantOutOfMemoryError("Out of memory");
        case 0x80070057: throw EVariantInvalidArgError("Invalid argument");
    }
    // The status as eight upper-case hexadecimal digits, written by hand:
    // the printf family would bring its whole formatter (floating point
    // included) into every program that links the core.
    std::string text = "Invalid variant operation ($00000000)";
    // Digit i, counted from the low end, is written i places left of the last '0', just before
    // ")". So status 0x8000ABCD puts D last and 8 first.
    for (std::size_t i = 0; i < 8; ++i)
        text[text.size() - 2 - i] = "0123456789ABCDEF"[(status >> (4 * i)) & 0xF];
    throw EVariantError(text);
}

namespace {

std::uint32_t StatusOf(DecimalRead read) {
    switch (read) {
        case DecimalRead::kValue: return kStatusOk;
        case DecimalRead::kOverflow: return kStatusOverflow;
        // An undecided reading is reported as a type mismatch, like a text that is not a number.
        case DecimalRead::kUndecided:
        case DecimalRead::kNotANumber: break;
    }
    return kStatusTypeMismatch;
}

}  // namespace

std::uint32_t ReadLocaleNumber(
    std::string_view text, const NumberConventions& conventions, double& value) {
    return StatusOf(ReadLocaleDecimal(text, conventions, value));
}

void RaiseStringToDoubleError(DecimalRead read) {
    RaiseVariantError(StatusOf(read), VarType::String, VarType::Double);
}

// The locale reader's outcome, not the strict reader's, decides the exception.
// RaiseStringToDoubleError never returns, so no return follows it.
double StringToDouble(std::string_view text, const TextNumberRules& rules) {
    double value;
    const DecimalRead read = ReadLocaleDecimal(text, rules.conventions, value);
    if (read == DecimalRead::kValue) return value;
    Extended extended;
    if (TryAmountFromText(text, rules.fallbackMark, extended)) return NarrowToDouble(extended);
    RaiseStringToDoubleError(read);
}

double ProductOfDoubles(double left, double right) {
    // The product is formed in extended, so a result beyond the double range reaches
    // NarrowToDouble, which raises EOverflow instead of returning an infinity.
    return NarrowToDouble(static_cast<Extended>(left) * static_cast<Extended>(right));
}

}  // namespace valutrix
