// The variant layer: a String operand to a Double, the product with the
// rate, and the failures of the conversion.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>

#include "core/rate.h"
#include "core/variant.h"

namespace valutrix {
namespace {

// Builds a check that raises the given status as a String-to-Double failure. The check expects
// exactly class E with the given message.
template <typename E>
std::function<void(std::uint32_t)> Expect(const char* message) {
    static_assert(std::is_base_of_v<EVariantError, E>, "every one is a variant error");
    return [message](std::uint32_t status) {
        try {
            RaiseVariantError(status, VarType::String, VarType::Double);
        } catch (const E& e) {
            // The catch on E also takes classes derived from it, so comparing typeid rejects a
            // subclass. This matters for the rows that expect the base EVariantError.
            EXPECT_EQ(typeid(e), typeid(E)) << std::hex << status;
            EXPECT_EQ(e.Message(), message) << std::hex << status;
            // Returning here skips the failure below. That failure is reached only when nothing
            // was thrown, or when a class other than E was thrown.
            return;
        } catch (...) {
        }
        ADD_FAILURE() << "status " << std::hex << status << " raised the wrong class";
    };
}

TEST(Variant, EveryStatusRaisesItsException) {
    // Statuses not listed fall back to the base class, with the status shown in hex after a $. For
    // example, 0x8000ABCD gives "($8000ABCD)".
    const std::pair<std::uint32_t, std::function<void(std::uint32_t)>> rows[] = {
        {0x80020005, Expect<EVariantTypeCastError>(
                         "Could not convert variant of type (String) into type (Double)")},
        {0x8002000A, Expect<EVariantOverflowError>(
                         "Overflow while converting variant of type (String) into type (Double)")},
        {0x80004001, Expect<EVariantNotImplError>("Operation not supported")},
        {0x8000FFFF, Expect<EVariantUnexpectedError>("Unexpected variant error")},
        {0x80020008, Expect<EVariantBadVarTypeError>("Invalid variant type")},
        {0x80020009, Expect<EVariantInvalidOpError>("Invalid variant operation")},
        {0x8002000B, Expect<EVariantBadIndexError>("Variant array index out of bounds")},
        {0x8002000D, Expect<EVariantArrayLockedError>("Variant array is locked")},
        {0x8007000E, Expect<EVariantOutOfMemoryError>("Out of memory")},
        {0x80070057, Expect<EVariantInvalidArgError>("Invalid argument")},
        {0x8000ABCD, Expect<EVariantError>("Invalid variant operation ($8000ABCD)")},
        {0x00000001, Expect<EVariantError>("Invalid variant operation ($00000001)")},
    };
    for (const auto& [status, check] : rows) check(status);
}

TEST(Variant, KindsAndValues) {
    // The numeric values of the kinds are fixed, not just their names.
    EXPECT_EQ(static_cast<int>(VarType::Double), 5);
    EXPECT_EQ(static_cast<int>(VarType::String), 0x100);
    const NumberConventions it{",", ".", true};
    const TextNumberRules rules{it, ','};
    // Blanks around the text are accepted, and the comma is read as the decimal mark: " 1,5 "
    // gives 1.5.
    EXPECT_EQ(StringToDouble(" 1,5 ", rules), 1.5);
}

TEST(Variant, ProductOfTheTextAndTheRateIsADouble) {
    const NumberConventions it{",", ".", true};
    const TextNumberRules rules{it, ','};
    // 50 x LirePerEuro comes out as exactly 96813.5, which puts the rate at 1936.27.
    EXPECT_EQ(ProductOfDoubles(StringToDouble("50", rules), LirePerEuro), 96813.5);
    // 1e306 times a rate above 1000 lies beyond the largest double, about 1.8e308, so the product
    // raises EOverflow.
    EXPECT_THROW(ProductOfDoubles(1e306, LirePerEuro), EOverflow);
}

TEST(Variant, FallbackReaderTakesWhatTheLocaleReaderRejects) {
    // The C locale reads no comma; the strict reader with ',' does.
    const NumberConventions c{".", "", false};
    const TextNumberRules rules{c, ','};
    EXPECT_EQ(StringToDouble("1,5", rules), 1.5);
    EXPECT_EQ(StringToDouble("1.5", rules), 1.5) << "the locale reader decides first";
    // A lone comma is accepted and read as zero rather than raising an error, and "1E" reads as 1.
    EXPECT_EQ(StringToDouble(",", rules), 0.0);
    EXPECT_EQ(StringToDouble("1E", rules), 1.0);
    // Beyond the double range but within extended: the narrowing faults.
    EXPECT_THROW(StringToDouble("1e400", rules), EOverflow);
    // Neither takes it: the locale reader's status decides the class.
    EXPECT_THROW(StringToDouble("1e5000", rules), EVariantOverflowError);
    EXPECT_THROW(StringToDouble("abc", rules), EVariantTypeCastError);
    EXPECT_THROW(StringToDouble("", rules), EVariantTypeCastError);
}

// The other readers of euro texts fail with the locale reader's outcome as
// StringToDouble does with its status.
TEST(Variant, ReaderOutcomesRaiseTheirStatusesExceptions) {
    // kUndecided maps to the same status as kNotANumber.
    const std::pair<DecimalRead, std::uint32_t> rows[] = {
        {DecimalRead::kOverflow, kStatusOverflow},
        {DecimalRead::kNotANumber, kStatusTypeMismatch},
        {DecimalRead::kUndecided, kStatusTypeMismatch},
    };
    for (const auto& [read, status] : rows) {
        // Each string pairs the exception's class name with its message. A string left empty shows
        // that nothing was caught.
        std::string raised, expected;
        try {
            RaiseStringToDoubleError(read);
        } catch (const EVariantError& e) {
            raised = std::string(typeid(e).name()) + ": " + e.Message();
        }
        try {
            RaiseVariantError(status, VarType::String, VarType::Double);
        } catch (const EVariantError& e) {
            expected = std::string(typeid(e).name()) + ": " + e.Message();
        }
        EXPECT_FALSE(raised.empty());
        // Both the class and the message must match what RaiseVariantError gives for the paired
        // status.
        EXPECT_EQ(raised, expected) << static_cast<int>(read);
    }
    // Pins down the concrete classes for two outcomes, beyond simply matching RaiseVariantError.
    EXPECT_THROW(RaiseStringToDoubleError(DecimalRead::kOverflow), EVariantOverflowError);
    EXPECT_THROW(RaiseStringToDoubleError(DecimalRead::kNotANumber), EVariantTypeCastError);
}

}  // namespace
}  // namespace valutrix
