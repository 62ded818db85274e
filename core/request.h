// A conversion request, and the one call that converts an amount text by it:
// the batch converter's line and table modes, the table layer and the page
// all convert through ConvertAmount.
//
// A request names the source and the target currency (kLira, kEuro or any of
// core/currency.h) and which result is wanted:
//   - Mode::Legacy: the window's result (core/convert.h), which exists only
//     between lire and euro: it reproduces the earlier tools that converted
//     lire alone;
//   - Mode::Legal: the result of Council Regulation (EC) No 1103/97, articles
//     4 and 5 (core/legal.h), for any pair: a national amount is divided by
//     its rate, a euro amount multiplied by the target's rate, and between
//     two national currencies the amount goes through the euro (exact, or
//     rounded to `euroDecimals`, at least 3, half up); the result is rounded
//     to the target's decimals (or `decimals`) by `rounding`;
//   - Mode::Audit: both, lire and euro only, and whether they are the same
//     amount.
//
// Worked examples (mark ',', Italian conventions; see core/legal.h for more):
//   {ITL -> EUR, Legacy}  "150"   -> result "0,08"
//   {EUR -> ITL, Legacy}  "150"   -> result "290440"
//   {EUR -> ITL, Audit}   "150"   -> result "290440", legal "290441", same false
//   {BGN -> EUR, Legal}   "100"   -> result "51,13"
//   {BGN -> EUR, Legal, Rounding::Up}  "2000" -> "1022,59" (half up: "1022,58")
//   {BEF -> ITL, Legal}   "1000"  -> "47999"; with euroDecimals 3: "47998"
//   {EUR -> PTE, Legal}   "1,23456" -> "247,51"
//   {DEM -> EUR, Legal}   "abc"   -> Failure::Amount,
//                                    "'abc' is not a valid floating point value."
//   {DEM -> EUR, Legal}   "1E30"  -> Failure::OutOfRange, "'1E30' is outside the
//                                    range of the legal conversion (at most 1,80E17 DEM)"
//   {BGN -> EUR, Legacy}  any     -> Failure::Request (CheckRequest: LegacyNeedsLireAndEuro)
//
// Thread safety: ConvertAmount reads no process-wide state; the decimal mark
// and the number conventions are arguments. The legacy results (Mode::Legacy
// and Mode::Audit) need the calling thread's floating-point state set up
// once by valutrix::InitFloatingPoint (core/extended.h); the legal results
// need nothing.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "core/currency.h"
#include "core/locale_number.h"

namespace valutrix {

// The two ways between lire and euro, as the window knows them.
enum class Direction { ToEuro, ToLire };

// Which results an amount gets: the window's, the regulation's, or both.
enum class Mode { Legacy, Legal, Audit };

// How a legal result is rounded to its last decimal. HalfUp: the regulation's
// rule, an exact half away from zero. Up: any remainder raises the magnitude
// (away from zero), so that a converted pay or pension is never lower than
// the amount it replaces.
enum class Rounding { HalfUp, Up };

// `decimals` and `euroDecimals` when not given.
inline constexpr int kOwnDecimals = -1;
inline constexpr int kExactEuro = -1;
// Their ranges.
inline constexpr int kMaxDecimals = 9;
inline constexpr int kMinEuroDecimals = 3;
inline constexpr int kMaxEuroDecimals = 9;

struct ConversionRequest {
    const Currency* from = &kLira;  // never null
    const Currency* to = &kEuro;    // never null
    Mode mode = Mode::Legacy;
    Rounding rounding = Rounding::HalfUp;  // legal results only
    // The decimals of a legal result, 0 to kMaxDecimals; kOwnDecimals: the
    // target's own (euro 2, lire 0, ...).
    int decimals = kOwnDecimals;
    // Between two national currencies: the euro amount in between rounded to
    // this many decimals (kMinEuroDecimals to kMaxEuroDecimals, half up);
    // kExactEuro: kept exact.
    int euroDecimals = kExactEuro;

    // Lire to euro or euro to lire, as the window converts.
    static ConversionRequest LireEuro(Direction direction, Mode mode) {
        ConversionRequest r;
        if (direction == Direction::ToLire) std::swap(r.from, r.to);
        r.mode = mode;
        return r;
    }
    // Whether the pair is lire and euro, one way or the other.
    bool IsLireEuro() const {
        return (from == &kLira && to == &kEuro) || (from == &kEuro && to == &kLira);
    }
    // Whether the amount goes from one national currency through the euro to another.
    bool Triangulates() const { return from != &kEuro && to != &kEuro; }
    // The decimals of the legal result.
    int ResultDecimals() const { return decimals == kOwnDecimals ? to->decimals : decimals; }
};

// What makes a request one that cannot be carried out.
enum class RequestProblem {
    None,
    SameCurrency,                 // from == to
    LegacyNeedsLireAndEuro,       // Mode::Legacy or Mode::Audit with another pair
    LegacyTakesNoRounding,        // Mode::Legacy with Rounding::Up or decimals set
    DecimalsOutOfRange,           // decimals neither kOwnDecimals nor 0..kMaxDecimals
    EuroDecimalsOutOfRange,       // euroDecimals neither kExactEuro nor 3..kMaxEuroDecimals
    EuroDecimalsNeedTwoNational,  // euroDecimals set where the euro is source or target
};

RequestProblem CheckRequest(const ConversionRequest& request);

// "the legacy result exists only between lire (ITL) and euro (EUR)": what is
// wrong, in words that name no option; "" for RequestProblem::None.
std::string_view ProblemText(RequestProblem problem);

enum class Failure {
    None,
    // The amount text: one that is not an amount, or one that the window's
    // conversion fails on (Mode::Legacy, Mode::Audit); the window's message.
    Amount,
    // A fault of the legacy arithmetic (EMathError: overflow, invalid
    // operation, ...) that the window reports for some amounts it reads; the
    // window's message.
    FloatingPoint,
    OutOfRange,  // beyond the legal conversion's range (core/legal.h)
    Request,     // the request itself: CheckRequest says why
};

struct ConversionResult {
    Failure failure = Failure::None;
    // The result: the legacy one with Mode::Legacy and Mode::Audit, the legal
    // one with Mode::Legal. Empty on a failure.
    std::string result;
    // Mode::Audit: the legal result, and whether it is the same amount as
    // `result` ("1" and "1,00" are).
    std::string legal;
    bool same = false;
    // On a failure: the message as the error dialog shows it, with its full
    // stop where it takes one and the control bytes of the text it quotes
    // written visibly (VisibleText, core/message.h). Empty otherwise.
    std::string message;
};

// Converts `text` by `request`, reading and writing amounts with the decimal
// mark `mark` and, for euro texts, the number conventions `conventions`
// (core/locale_number.h). Returns the failure kind, Failure::None when it
// converted; `result` is filled either way (its strings keep their room from
// call to call, so a caller converting many amounts passes the same one).
// National amount texts are read as lire texts always were (the strict
// reader, core/exact_amount.h); euro texts as the window reads euro texts
// (the locale number reader first, the strict reader after it). Every digit
// of the text is used. A text holding a NUL byte is no amount in any mode:
//   "1000\0" "0" -> Failure::Amount, "'1000\0000' is not a valid amount: it
//                  holds a NUL byte."
// Raises nothing but std::bad_alloc.
Failure ConvertAmount(const ConversionRequest& request, std::string_view text, char mark,
    const NumberConventions& conventions, ConversionResult& result);

// The same, for a caller with no result to reuse.
inline ConversionResult ConvertAmount(const ConversionRequest& request, std::string_view text,
    char mark, const NumberConventions& conventions) {
    ConversionResult result;
    ConvertAmount(request, text, mark, conventions, result);
    return result;
}

// A request, a decimal mark and number conventions held together, for a
// caller that converts many amounts by one request (the line mode, a table's
// cells).
//   AmountConverter amounts(ConversionRequest::LireEuro(Direction::ToEuro,
//       Mode::Legacy), ',', conventions);
//   amounts.Convert("10000") -> true,  amounts.Result() "5,16"
//   amounts.Convert("abc")   -> false, amounts.Message()
//                               "'abc' is not a valid floating point value."
class AmountConverter {
public:
    AmountConverter(ConversionRequest request, char mark, NumberConventions conventions)
        : request_(request), mark_(mark), conventions_(std::move(conventions)) {}
    AmountConverter(Direction direction, Mode mode, char mark, NumberConventions conventions)
        : AmountConverter(
              ConversionRequest::LireEuro(direction, mode), mark, std::move(conventions)) {}

    // Converts `text`: true when it converted (Result(), and with Mode::Audit
    // Legal() and Same()), false when it failed (Message(), failure()).
    bool Convert(std::string_view text) {
        return ConvertAmount(request_, text, mark_, conventions_, result_) == Failure::None;
    }

    const std::string& Result() const { return result_.result; }
    const std::string& Legal() const { return result_.legal; }
    bool Same() const { return result_.same; }
    const std::string& Message() const { return result_.message; }
    Failure failure() const { return result_.failure; }

    const ConversionRequest& request() const { return request_; }
    Mode mode() const { return request_.mode; }
    char mark() const { return mark_; }

private:
    ConversionRequest request_;
    char mark_;
    NumberConventions conventions_;
    ConversionResult result_;
};

}  // namespace valutrix
