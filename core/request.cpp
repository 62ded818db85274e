#include "core/request.h"

#include "core/convert.h"
#include "core/exceptions.h"
#include "core/legal.h"
#include "core/message.h"

namespace valutrix {

RequestProblem CheckRequest(const ConversionRequest& r) {
    if (r.from == r.to) return RequestProblem::SameCurrency;
    if (r.mode != Mode::Legal && !r.IsLireEuro()) return RequestProblem::LegacyNeedsLireAndEuro;
    if (r.decimals != kOwnDecimals && (r.decimals < 0 || r.decimals > kMaxDecimals))
        return RequestProblem::DecimalsOutOfRange;
    if (r.euroDecimals != kExactEuro &&
        (r.euroDecimals < kMinEuroDecimals || r.euroDecimals > kMaxEuroDecimals))
        return RequestProblem::EuroDecimalsOutOfRange;
    if (r.euroDecimals != kExactEuro && !r.Triangulates())
        return RequestProblem::EuroDecimalsNeedTwoNational;
    if (r.mode == Mode::Legacy && (r.rounding != Rounding::HalfUp || r.decimals != kOwnDecimals))
        return RequestProblem::LegacyTakesNoRounding;
    return RequestProblem::None;
}

std::string_view ProblemText(RequestProblem problem) {
    switch (problem) {
        case RequestProblem::None: return {};
        case RequestProblem::SameCurrency: return "the source and the target currency are the same";
        case RequestProblem::LegacyNeedsLireAndEuro:
            return "the legacy result exists only between lire (ITL) and euro (EUR)";
        case RequestProblem::LegacyTakesNoRounding:
            return "the legacy result takes no rounding rule and no decimals";
        case RequestProblem::DecimalsOutOfRange: return "a result has 0 to 9 decimals";
        case RequestProblem::EuroDecimalsOutOfRange:
            return "the euro amount between two national currencies has 3 to 9 decimals";
        case RequestProblem::EuroDecimalsNeedTwoNational:
            return "only between two national currencies is there a euro amount in between";
    }
    return {};
}

namespace {

// A failure of kind `failure` by `e`: the window's message, the text it
// quotes made safe for a terminal, and no result.
Failure Failed(Failure failure, const Exception& e, ConversionResult& r) {
    r.result.clear();
    r.legal.clear();
    r.message = VisibleText(MessageWithFullStop(e.Message()));
    return r.failure = failure;
}

}  // namespace

Failure ConvertAmount(const ConversionRequest& request, std::string_view text, char mark,
    const NumberConventions& conventions, ConversionResult& r) {
    r.same = false;
    r.message.clear();
    if (const RequestProblem problem = CheckRequest(request); problem != RequestProblem::None) {
        r.result.clear();
        r.legal.clear();
        r.message = MessageWithFullStop(ProblemText(problem));
        return r.failure = Failure::Request;
    }
    // The window's field cannot hold a NUL, and its readers stop at one; in
    // a file's bytes it is no part of an amount, so the text is refused
    // whole rather than read up to it.
    if (text.find('\0') != std::string_view::npos) {
        r.result.clear();
        r.legal.clear();
        r.message = "'" + VisibleText(text) + "' is not a valid amount: it holds a NUL byte.";
        return r.failure = Failure::Amount;
    }
    try {
        const Mode mode = request.mode;
        if (mode != Mode::Legal) {
            // Written in place and copied into the result, which keeps its
            // room from amount to amount.
            char out[kAmountTextCapacity];
            r.result.assign(out, request.from == &kLira
                                     ? LireTextToEuroChars(text, mark, out)
                                     : EuroTextToLireChars(text, mark, conventions, out));
        }
        if (mode != Mode::Legacy) {
            // With Mode::Audit both must convert before the amount counts.
            LegalConvertTextInto(
                request, text, mark, conventions, mode == Mode::Legal ? r.result : r.legal);
        }
        if (mode == Mode::Audit) r.same = SameAmount(r.result, r.legal, mark);
        return r.failure = Failure::None;
    } catch (const ELegalRangeError& e) {
        return Failed(Failure::OutOfRange, e, r);
    } catch (const EMathError& e) {
        return Failed(Failure::FloatingPoint, e, r);
    } catch (const Exception& e) {
        return Failed(Failure::Amount, e, r);
    }
}

}  // namespace valutrix
