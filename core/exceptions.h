// The exception family through which every failure of a conversion travels.
// Each class carries only its message text (8-bit characters, UTF-8 here);
// the application shows that text in its error dialog.
#pragma once

#include <exception>
#include <string>
#include <utility>

namespace valutrix {

class Exception : public std::exception {
public:
    explicit Exception(std::string message) : message_(std::move(message)) {}
    const char* what() const noexcept override { return message_.c_str(); }
    const std::string& Message() const noexcept { return message_; }

private:
    std::string message_;
};

// Declares a class of the family with the given base.
#define VALUTRIX_EXCEPTION(Name, Base) \
    class Name : public Base {         \
    public:                            \
        using Base::Base;              \
    }

VALUTRIX_EXCEPTION(EAbort, Exception);
VALUTRIX_EXCEPTION(EConvertError, Exception);
VALUTRIX_EXCEPTION(EResNotFound, Exception);
VALUTRIX_EXCEPTION(EExternal, Exception);
VALUTRIX_EXCEPTION(EMathError, EExternal);

// The floating-point faults have fixed messages.
#define VALUTRIX_MATH_EXCEPTION(Name, Text) \
    class Name : public EMathError {        \
    public:                                 \
        Name() : EMathError(Text) {}        \
    }

VALUTRIX_MATH_EXCEPTION(EInvalidOp, "Invalid floating point operation");
VALUTRIX_MATH_EXCEPTION(EZeroDivide, "Floating point division by zero");
VALUTRIX_MATH_EXCEPTION(EOverflow, "Floating point overflow");
VALUTRIX_MATH_EXCEPTION(EUnderflow, "Floating point underflow");

#undef VALUTRIX_MATH_EXCEPTION
// VALUTRIX_EXCEPTION stays defined for the variant family (variant.h).

}  // namespace valutrix
