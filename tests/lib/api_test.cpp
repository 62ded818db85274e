// The C interface's contract as valutrix.h states it: the statuses of bad
// calls, the buffer protocol, the currency table's sized structure, and
// calls from many threads and from a caller whose floating-point
// environment and locale are not the defaults.
#include <gtest/gtest.h>

#include <cfenv>
#include <clocale>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "valutrix.h"

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace {

// One call's status with its text: the result on VALUTRIX_OK, the message on an amount, range or
// floating-point failure, and empty for every status from VALUTRIX_INVALID_ARGUMENT up, which
// carries no text.
struct Outcome {
    int status;
    std::string text;
};

// Converts into a VALUTRIX_RESULT_CAPACITY buffer first; when the library answers
// VALUTRIX_BUFFER_TOO_SMALL it has put the needed length, without the NUL, into `length`, and the
// call is repeated with a string of exactly length + 1 bytes. A 1000-character amount text, for
// example, gets a message longer than the fixed buffer and takes the retry path.
Outcome Convert(const valutrix_request* request, std::string_view text) {
    char out[VALUTRIX_RESULT_CAPACITY];
    std::size_t length = 0;
    int status = valutrix_convert(request, text.data(), text.size(), out, sizeof out, &length);
    if (status == VALUTRIX_BUFFER_TOO_SMALL) {
        // One byte more than the reported length, for the terminating NUL the library writes.
        std::string big(length + 1, '\0');
        status =
            valutrix_convert(request, text.data(), text.size(), big.data(), big.size(), &length);
        // The library must put its NUL exactly at the reported length, so strlen and `length`
        // agree.
        EXPECT_EQ(std::strlen(big.c_str()), length);
        return {status, big.substr(0, length)};
    }
    // These statuses come with no text, so `out` may hold nothing written and is not read.
    if (status >= VALUTRIX_INVALID_ARGUMENT) return {status, ""};
    // For a result or a message the buffer holds a NUL-terminated text of exactly `length`
    // characters.
    EXPECT_EQ(std::strlen(out), length);
    return {status, std::string(out, length)};
}

// Owns one request handle from valutrix_request_new and frees it when the wrapper goes out of
// scope.
class Request {
public:
    Request() : request_(valutrix_request_new()) {}
    ~Request() { valutrix_request_free(request_); }
    // Copying is refused because two wrappers would free the same handle twice; copies of a
    // request go through valutrix_request_copy instead.
    Request(const Request&) = delete;
    Request& operator=(const Request&) = delete;
    valutrix_request* get() const { return request_; }
    // Lets a Request be passed straight to every C function that takes a request pointer.
    operator valutrix_request*() const { return request_; }

private:
    valutrix_request* request_;
};

// One row of kCases: the request's currencies, mode and decimal mark, the amount text, and the
// status and text the conversion must give.
struct Case {
    const char* from;
    const char* to;
    int mode;
    char mark;
    const char* text;
    int status;
    const char* result;  // or the message
};

// Results as valutrix-convert gives them (the comparison in compare-lines.sh
// checks many more); each kind of failure with its message.
const Case kCases[] = {
    {"ITL", "EUR", VALUTRIX_MODE_LEGAL, ',', "10000", VALUTRIX_OK, "5,16"},
    {"itl", "eur", VALUTRIX_MODE_LEGAL, '.', "9.68135", VALUTRIX_OK, "0.01"},
    {"EUR", "ITL", VALUTRIX_MODE_LEGAL, '.', "150", VALUTRIX_OK, "290441"},
    {"EUR", "ITL", VALUTRIX_MODE_LEGACY, '.', "150", VALUTRIX_OK, "290440"},
    {"EUR", "ITL", VALUTRIX_MODE_LEGACY, '.', "50", VALUTRIX_OK, "96814"},
    {"ITL", "EUR", VALUTRIX_MODE_LEGAL, '.', "-1000", VALUTRIX_OK, "-0.52"},
    {"ITL", "EUR", VALUTRIX_MODE_LEGAL, '.', "abc", VALUTRIX_AMOUNT_ERROR,
        "'abc' is not a valid floating point value."},
    {"EUR", "ITL", VALUTRIX_MODE_LEGACY, '.', "abc", VALUTRIX_AMOUNT_ERROR,
        "Could not convert variant of type (String) into type (Double)"},
    {"ITL", "EUR", VALUTRIX_MODE_LEGACY, '.', "1e400", VALUTRIX_FLOATING_POINT_ERROR,
        "Floating point overflow."},
    {"ITL", "EUR", VALUTRIX_MODE_LEGACY, '.', "2e20", VALUTRIX_FLOATING_POINT_ERROR,
        "Invalid floating point operation."},
    {"EUR", "ITL", VALUTRIX_MODE_LEGACY, '.', "1e300", VALUTRIX_FLOATING_POINT_ERROR,
        "Invalid floating point operation."},
    // The legal conversions of the same texts are no floating-point faults.
    {"ITL", "EUR", VALUTRIX_MODE_LEGAL, '.', "1e400", VALUTRIX_OUT_OF_RANGE,
        "'1e400' is outside the range of the legal conversion (at most 1.78E20 lire)"},
    // A text that quotes a fault's message is still a text that is no amount.
    {"ITL", "EUR", VALUTRIX_MODE_LEGACY, '.', "Floating point overflow.", VALUTRIX_AMOUNT_ERROR,
        "'Floating point overflow.' is not a valid floating point value."},
    {"EUR", "ITL", VALUTRIX_MODE_LEGAL, '.', "1e306", VALUTRIX_OUT_OF_RANGE,
        "'1e306' is outside the range of the legal conversion (at most 4.76E15 euro)"},
    // The other currencies: the regulation's worked examples.
    {"BGN", "EUR", VALUTRIX_MODE_LEGAL, ',', "100", VALUTRIX_OK, "51,13"},
    {"bgn", "EUR", VALUTRIX_MODE_LEGAL, '.', "1.70", VALUTRIX_OK, "0.87"},
    {"BGN", "EUR", VALUTRIX_MODE_LEGAL, '.', "2000", VALUTRIX_OK, "1022.58"},
    {"EUR", "ITL", VALUTRIX_MODE_LEGAL, '.', "150", VALUTRIX_OK, "290441"},
    {"BEF", "ITL", VALUTRIX_MODE_LEGAL, '.', "1000", VALUTRIX_OK, "47999"},
    {"DEM", "ITL", VALUTRIX_MODE_LEGAL, '.', "1000", VALUTRIX_OK, "989999"},
    {"EUR", "PTE", VALUTRIX_MODE_LEGAL, '.', "1.23456", VALUTRIX_OK, "247.51"},
    {"DEM", "EUR", VALUTRIX_MODE_LEGAL, ',', "1E30", VALUTRIX_OUT_OF_RANGE,
        "'1E30' is outside the range of the legal conversion (at most 1,80E17 DEM)"},
};

// Each option set here stays on the request for the later calls. With rounding up, 2000 BGN gives
// 1022.59 where kCases has 1022.58. Setting decimals back to -1 returns the result to two decimals
// while the upward rounding stays.
TEST(LibraryConvert, TakesTheLegalResultsOptions) {
    Request request;
    ASSERT_EQ(valutrix_request_set_currencies(request, "BGN", "EUR"), VALUTRIX_OK);
    ASSERT_EQ(valutrix_request_set_rounding(request, VALUTRIX_ROUND_UP), VALUTRIX_OK);
    EXPECT_EQ(Convert(request, "2000").text, "1022.59");
    ASSERT_EQ(valutrix_request_set_decimals(request, 4), VALUTRIX_OK);
    EXPECT_EQ(Convert(request, "2000").text, "1022.5838");  // 1022.58376...: up
    ASSERT_EQ(valutrix_request_set_decimals(request, -1), VALUTRIX_OK);
    EXPECT_EQ(Convert(request, "2000").text, "1022.59");
    ASSERT_EQ(valutrix_request_set_currencies(request, "BEF", "ITL"), VALUTRIX_OK);
    ASSERT_EQ(valutrix_request_set_rounding(request, VALUTRIX_ROUND_HALF_UP), VALUTRIX_OK);
    // With half-up rounding and three euro decimals, 1000 BEF gives 47998 lire, one less than the
    // 47999 kCases lists for the request's defaults.
    ASSERT_EQ(valutrix_request_set_euro_decimals(request, 3), VALUTRIX_OK);
    EXPECT_EQ(Convert(request, "1000").text, "47998");
}

TEST(LibraryConvert, GivesTheConvertersResultsAndMessages) {
    // The failure output names the currency pair and the text, so a failing row can be found among
    // the many.
    for (const Case& c : kCases) {
        // A fresh request for each row, so no option from one row carries into the next; rounding
        // and decimals stay at their defaults.
        Request request;
        ASSERT_EQ(valutrix_request_set_currencies(request, c.from, c.to), VALUTRIX_OK);
        ASSERT_EQ(valutrix_request_set_mode(request, c.mode), VALUTRIX_OK);
        ASSERT_EQ(valutrix_request_set_mark(request, c.mark), VALUTRIX_OK);
        const Outcome outcome = Convert(request, c.text);
        EXPECT_EQ(outcome.status, c.status) << c.from << "->" << c.to << " " << c.text;
        EXPECT_EQ(outcome.text, c.result) << c.from << "->" << c.to << " " << c.text;
    }
}

// No setter is called, yet the results match the ITL to EUR legal rows of kCases written with the
// '.' mark.
TEST(LibraryConvert, TheDefaultRequestIsLegalLireToEuro) {
    Request request;
    EXPECT_EQ(Convert(request, "10000").text, "5.16");
    EXPECT_EQ(Convert(request, "9.68135").text, "0.01");
}

TEST(LibraryConvert, ATextEndsAtItsSizeAndANulIsNoPartOfAnAmount) {
    Request request;
    // Only the first five bytes, "10000", are read: the trailing 9 would change the amount.
    EXPECT_EQ(Convert(request, std::string_view("100009", 5)).text, "5.16");
    // The literal is split and its length of 7 given explicitly, because building the string from
    // a plain char pointer would stop at the NUL. The message shows the NUL as \000 followed by
    // the 9.
    const std::string withNul(
        "10000\0"
        "9",
        7);
    const Outcome outcome = Convert(request, withNul);
    EXPECT_EQ(outcome.status, VALUTRIX_AMOUNT_ERROR);
    EXPECT_EQ(outcome.text, "'10000\\0009' is not a valid amount: it holds a NUL byte.");
}

TEST(LibraryConvert, ABufferTooSmallGetsTheLengthAndIsLeftAlone) {
    Request request;
    // Filled with 'x' so the test can see that a refused buffer is left unwritten.
    char out[4] = {'x', 'x', 'x', 'x'};
    std::size_t length = 0;
    // "5.16" needs five bytes with its NUL.
    EXPECT_EQ(
        valutrix_convert(request, "10000", 5, out, sizeof out, &length), VALUTRIX_BUFFER_TOO_SMALL);
    // The needed length is four, the characters of "5.16" without their NUL.
    EXPECT_EQ(length, 4u);
    EXPECT_EQ(std::string(out, 4), "xxxx");
    // A null buffer with size 0 works as a length query. A null buffer with a nonzero size is an
    // invalid argument instead, as LibraryRequest shows.
    EXPECT_EQ(
        valutrix_convert(request, "10000", 5, nullptr, 0, &length), VALUTRIX_BUFFER_TOO_SMALL);
    EXPECT_EQ(length, 4u);
    // A message as long as its text: the retry gets all of it.
    const std::string text(1000, 'x');
    // An amount error's message quotes the whole text, so 1000 characters are more than the fixed
    // buffer holds and Convert must retry.
    const Outcome outcome = Convert(request, text);
    EXPECT_EQ(outcome.status, VALUTRIX_AMOUNT_ERROR);
    EXPECT_EQ(outcome.text, "'" + text + "' is not a valid floating point value.");
}

// One audit's outcome. `same` is 1 when the legacy and legal results are the same amount, 0 when
// they differ, and -1 when the library did not write it.
struct Audited {
    int status;
    std::string legacy;  // or the message
    std::string legal;
    int same;
};

// Calls valutrix_convert_audit with two fixed buffers. Since the legal buffer is full-sized, only
// the legacy buffer, which also carries the message, can be too small; the retry then enlarges
// only that one.
Audited Audit(const valutrix_request* request, std::string_view text) {
    char legacy[VALUTRIX_RESULT_CAPACITY];
    char legal[VALUTRIX_RESULT_CAPACITY];
    std::size_t legacyLength = 0;
    // Starts at 99 rather than 0, so the check that a failure sets the legal length to zero
    // actually tests something.
    std::size_t legalLength = 99;
    // Starts at -1 so a `same` the library never wrote stays visible as -1.
    int same = -1;
    int status = valutrix_convert_audit(request, text.data(), text.size(), legacy, sizeof legacy,
        &legacyLength, legal, sizeof legal, &legalLength, &same);
    if (status == VALUTRIX_BUFFER_TOO_SMALL) {
        EXPECT_EQ(legalLength, 0u) << "only a message outgrows a result buffer";
        std::string big(legacyLength + 1, '\0');
        status = valutrix_convert_audit(request, text.data(), text.size(), big.data(), big.size(),
            &legacyLength, legal, sizeof legal, &legalLength, &same);
        // A message is the only text that outgrows the buffer, so the retry cannot end in
        // VALUTRIX_OK.
        EXPECT_NE(status, VALUTRIX_OK);
        return {status, big.substr(0, legacyLength), "", same};
    }
    // Statuses from VALUTRIX_INVALID_ARGUMENT up have no text in either buffer.
    if (status >= VALUTRIX_INVALID_ARGUMENT) return {status, "", "", same};
    EXPECT_EQ(std::strlen(legacy), legacyLength);
    // On an amount, range or floating-point failure the legacy buffer holds the message, and no
    // legal result is reported.
    if (status != VALUTRIX_OK) {
        EXPECT_EQ(legalLength, 0u);
        return {status, std::string(legacy, legacyLength), "", same};
    }
    EXPECT_EQ(std::strlen(legal), legalLength);
    return {status, std::string(legacy, legacyLength), std::string(legal, legalLength), same};
}

// One row of kAuditCases. The rounding given here applies to the legal result only, so 10000 lire
// rounded up gives 5.16 against 5.17.
struct AuditCase {
    const char* from;
    const char* to;
    char mark;
    int rounding;
    const char* text;
    Audited audited;  // same -1: left alone
};

// As valutrix-convert --audit writes them: the legacy and the legal result
// and whether they are the same amount, or the one message of the amount.
const AuditCase kAuditCases[] = {
    {"EUR", "ITL", '.', VALUTRIX_ROUND_HALF_UP, "150", {VALUTRIX_OK, "290440", "290441", 0}},
    {"EUR", "ITL", ',', VALUTRIX_ROUND_HALF_UP, "50", {VALUTRIX_OK, "96814", "96814", 1}},
    {"ITL", "EUR", ',', VALUTRIX_ROUND_HALF_UP, "10000", {VALUTRIX_OK, "5,16", "5,16", 1}},
    {"ITL", "EUR", '.', VALUTRIX_ROUND_HALF_UP, "1936.27", {VALUTRIX_OK, "1", "1.00", 1}},
    // The legal result's rounding applies to it alone.
    {"ITL", "EUR", '.', VALUTRIX_ROUND_UP, "10000", {VALUTRIX_OK, "5.16", "5.17", 0}},
    {"ITL", "EUR", '.', VALUTRIX_ROUND_HALF_UP, "abc",
        {VALUTRIX_AMOUNT_ERROR, "'abc' is not a valid floating point value.", "", -1}},
    {"ITL", "EUR", '.', VALUTRIX_ROUND_HALF_UP, "1e400",
        {VALUTRIX_FLOATING_POINT_ERROR, "Floating point overflow.", "", -1}},
    {"EUR", "ITL", '.', VALUTRIX_ROUND_HALF_UP, "1e306",
        {VALUTRIX_FLOATING_POINT_ERROR, "Floating point overflow.", "", -1}},
    {"BGN", "EUR", '.', VALUTRIX_ROUND_HALF_UP, "100", {VALUTRIX_UNSUPPORTED_REQUEST, "", "", -1}},
};

// Each row is run in both modes on the same request, and the outcome must not change. A failure
// carries the legacy conversion's message: 1e306 euro is a floating-point overflow here, where the
// legal conversion alone reports VALUTRIX_OUT_OF_RANGE. A BGN pair is unsupported because the
// legacy result exists only between lire and euro.
TEST(LibraryAudit, GivesBothResultsAndWhetherTheyAreTheSame) {
    for (const AuditCase& c : kAuditCases) {
        Request request;
        ASSERT_EQ(valutrix_request_set_currencies(request, c.from, c.to), VALUTRIX_OK);
        ASSERT_EQ(valutrix_request_set_mark(request, c.mark), VALUTRIX_OK);
        ASSERT_EQ(valutrix_request_set_rounding(request, c.rounding), VALUTRIX_OK);
        // The request's own mode does not count.
        for (int mode : {VALUTRIX_MODE_LEGAL, VALUTRIX_MODE_LEGACY}) {
            ASSERT_EQ(valutrix_request_set_mode(request, mode), VALUTRIX_OK);
            const Audited got = Audit(request, c.text);
            EXPECT_EQ(got.status, c.audited.status) << c.from << "->" << c.to << " " << c.text;
            EXPECT_EQ(got.legacy, c.audited.legacy) << c.from << "->" << c.to << " " << c.text;
            EXPECT_EQ(got.legal, c.audited.legal) << c.from << "->" << c.to << " " << c.text;
            EXPECT_EQ(got.same, c.audited.same) << c.from << "->" << c.to << " " << c.text;
        }
    }
}

TEST(LibraryAudit, AgreesWithTheTwoSingleConversions) {
    // Texts written with the ',' mark set below, including a negative amount and the two
    // thresholds around one euro cent.
    for (const char* text : {"150", "-1,5", "123456789", "0,01", "9,68135"}) {
        Request request;
        ASSERT_EQ(valutrix_request_set_currencies(request, "EUR", "ITL"), VALUTRIX_OK);
        ASSERT_EQ(valutrix_request_set_mark(request, ','), VALUTRIX_OK);
        // The audit runs in the request's default mode, which LibraryAudit shows has no effect on
        // it. The two single conversions then switch the mode explicitly.
        const Audited audited = Audit(request, text);
        ASSERT_EQ(valutrix_request_set_mode(request, VALUTRIX_MODE_LEGACY), VALUTRIX_OK);
        const Outcome legacy = Convert(request, text);
        ASSERT_EQ(valutrix_request_set_mode(request, VALUTRIX_MODE_LEGAL), VALUTRIX_OK);
        const Outcome legal = Convert(request, text);
        EXPECT_EQ(audited.status, VALUTRIX_OK) << text;
        EXPECT_EQ(audited.legacy, legacy.text) << text;
        EXPECT_EQ(audited.legal, legal.text) << text;
    }
}

TEST(LibraryAudit, BuffersAndArguments) {
    Request request;
    ASSERT_EQ(valutrix_request_set_currencies(request, "EUR", "ITL"), VALUTRIX_OK);
    // Eight bytes fit the legacy "290440" with its NUL, but four do not fit the legal "290441".
    // The call must fail as a whole, without writing into either buffer.
    char legacy[8] = "xxxxxxx";
    char legal[4] = "xxx";
    std::size_t legacyLength = 0, legalLength = 0;
    int same = -1;
    // "290441" does not fit into four bytes: both lengths, nothing written.
    EXPECT_EQ(valutrix_convert_audit(request, "150", 3, legacy, sizeof legacy, &legacyLength, legal,
                  sizeof legal, &legalLength, &same),
        VALUTRIX_BUFFER_TOO_SMALL);
    EXPECT_EQ(legacyLength, 6u);
    EXPECT_EQ(legalLength, 6u);
    EXPECT_STREQ(legacy, "xxxxxxx");
    EXPECT_STREQ(legal, "xxx");
    // On this refusal `same` is not written either.
    EXPECT_EQ(same, -1);
    // With both buffers null and their sizes zero, the call is a pure length query. A null `same`
    // is accepted too.
    EXPECT_EQ(valutrix_convert_audit(
                  request, "150", 3, nullptr, 0, &legacyLength, nullptr, 0, &legalLength, nullptr),
        VALUTRIX_BUFFER_TOO_SMALL);
    char big[VALUTRIX_RESULT_CAPACITY];
    // `same` may be null even on a successful call: it is the one optional output.
    EXPECT_EQ(valutrix_convert_audit(request, "150", 3, legacy, sizeof legacy, &legacyLength, big,
                  sizeof big, &legalLength, nullptr),
        VALUTRIX_OK);
    EXPECT_STREQ(big, "290441");
    // A message as long as its text: the retry gets all of it.
    Request lire;
    const std::string text(1000, 'x');
    const Audited audited = Audit(lire, text);
    EXPECT_EQ(audited.status, VALUTRIX_AMOUNT_ERROR);
    EXPECT_EQ(audited.legacy, "'" + text + "' is not a valid floating point value.");
    // One variable serves as both length outputs, since these calls must be refused for their
    // arguments.
    std::size_t n;
    // Each call below leaves exactly one required pointer null, the request, the text, either
    // buffer or either length, and each is refused.
    EXPECT_EQ(valutrix_convert_audit(nullptr, "1", 1, legacy, 8, &n, big, 8, &n, &same),
        VALUTRIX_INVALID_ARGUMENT);
    EXPECT_EQ(valutrix_convert_audit(request, nullptr, 1, legacy, 8, &n, big, 8, &n, &same),
        VALUTRIX_INVALID_ARGUMENT);
    EXPECT_EQ(valutrix_convert_audit(request, "1", 1, nullptr, 8, &n, big, 8, &n, &same),
        VALUTRIX_INVALID_ARGUMENT);
    EXPECT_EQ(valutrix_convert_audit(request, "1", 1, legacy, 8, &n, nullptr, 8, &n, &same),
        VALUTRIX_INVALID_ARGUMENT);
    EXPECT_EQ(valutrix_convert_audit(request, "1", 1, legacy, 8, nullptr, big, 8, &n, &same),
        VALUTRIX_INVALID_ARGUMENT);
    EXPECT_EQ(valutrix_convert_audit(request, "1", 1, legacy, 8, &n, big, 8, nullptr, &same),
        VALUTRIX_INVALID_ARGUMENT);
}

// Every setter call here must fail and leave the request as it was, which the conversion
// afterwards checks by still giving the default 5.16.
TEST(LibraryRequest, RefusesBadArgumentsAndKeepsItsValues) {
    Request request;
    char out[VALUTRIX_RESULT_CAPACITY];
    std::size_t length;
    // A code is refused when it is unknown, or when it has two or four letters instead of three.
    EXPECT_EQ(valutrix_request_set_currencies(request, "ITL", "XYZ"), VALUTRIX_UNKNOWN_CURRENCY);
    EXPECT_EQ(valutrix_request_set_currencies(request, "IT", "EUR"), VALUTRIX_UNKNOWN_CURRENCY);
    EXPECT_EQ(valutrix_request_set_currencies(request, "ITLX", "EUR"), VALUTRIX_UNKNOWN_CURRENCY);
    EXPECT_EQ(valutrix_request_set_currencies(request, nullptr, "EUR"), VALUTRIX_INVALID_ARGUMENT);
    EXPECT_EQ(valutrix_request_set_currencies(nullptr, "ITL", "EUR"), VALUTRIX_INVALID_ARGUMENT);
    EXPECT_EQ(valutrix_request_set_mode(request, 2), VALUTRIX_INVALID_ARGUMENT);
    EXPECT_EQ(valutrix_request_set_rounding(request, -1), VALUTRIX_INVALID_ARGUMENT);
    // Decimals are refused at 10 and at -2, while -1, which TakesTheLegalResultsOptions uses, is
    // accepted.
    EXPECT_EQ(valutrix_request_set_decimals(request, 10), VALUTRIX_INVALID_ARGUMENT);
    EXPECT_EQ(valutrix_request_set_decimals(request, -2), VALUTRIX_INVALID_ARGUMENT);
    // Euro decimals of 2 and 10 are refused, while 3 and -1 are accepted elsewhere in these tests.
    EXPECT_EQ(valutrix_request_set_euro_decimals(request, 2), VALUTRIX_INVALID_ARGUMENT);
    EXPECT_EQ(valutrix_request_set_euro_decimals(request, 10), VALUTRIX_INVALID_ARGUMENT);
    // A decimal mark may not be NUL, a digit, a sign, an exponent letter or a space.
    for (char mark : {'\0', '5', '-', '+', 'e', 'E', ' '})
        EXPECT_EQ(valutrix_request_set_mark(request, mark), VALUTRIX_INVALID_ARGUMENT) << int(mark);
    EXPECT_EQ(valutrix_request_set_conventions(request, "", ".", 1), VALUTRIX_INVALID_ARGUMENT);
    EXPECT_EQ(
        valutrix_request_set_conventions(request, nullptr, ".", 1), VALUTRIX_INVALID_ARGUMENT);
    // None of them changed the request.
    EXPECT_EQ(Convert(request, "10000").text, "5.16");
    EXPECT_EQ(
        valutrix_convert(nullptr, "1", 1, out, sizeof out, &length), VALUTRIX_INVALID_ARGUMENT);
    EXPECT_EQ(
        valutrix_convert(request, nullptr, 1, out, sizeof out, &length), VALUTRIX_INVALID_ARGUMENT);
    // A null output with a nonzero size is refused, unlike the null buffer of size 0 that queries
    // the length.
    EXPECT_EQ(valutrix_convert(request, "1", 1, nullptr, 8, &length), VALUTRIX_INVALID_ARGUMENT);
    EXPECT_EQ(
        valutrix_convert(request, "1", 1, out, sizeof out, nullptr), VALUTRIX_INVALID_ARGUMENT);
    EXPECT_EQ(valutrix_request_check(nullptr), VALUTRIX_INVALID_ARGUMENT);
    // Freeing a null request must return without effect.
    valutrix_request_free(nullptr);
}

// The setters accept each of these values; the refusal comes only from valutrix_request_check and
// valutrix_convert.
TEST(LibraryRequest, RefusesRequestsThatCannotBeConverted) {
    struct Unsupported {
        const char* from;
        const char* to;
        int euroDecimals;
    };
    for (const Unsupported& u : {Unsupported{"EUR", "EUR", -1}, Unsupported{"ITL", "ITL", -1},
             Unsupported{"ITL", "EUR", 3}}) {
        Request request;
        ASSERT_EQ(valutrix_request_set_currencies(request, u.from, u.to), VALUTRIX_OK);
        ASSERT_EQ(valutrix_request_set_euro_decimals(request, u.euroDecimals), VALUTRIX_OK);
        EXPECT_EQ(valutrix_request_check(request), VALUTRIX_UNSUPPORTED_REQUEST) << u.from << u.to;
        // Prefilled so the test can check that a refused request writes nothing into the buffer.
        char out[VALUTRIX_RESULT_CAPACITY] = "untouched";
        std::size_t length = 99;
        EXPECT_EQ(valutrix_convert(request, "1", 1, out, sizeof out, &length),
            VALUTRIX_UNSUPPORTED_REQUEST);
        EXPECT_STREQ(out, "untouched");
        // Every refused request comes with a non-empty explanation.
        EXPECT_STRNE(valutrix_request_problem(request), "");
    }
    {
        Request other;
        ASSERT_EQ(valutrix_request_set_currencies(other, "BGN", "EUR"), VALUTRIX_OK);
        ASSERT_EQ(valutrix_request_set_mode(other, VALUTRIX_MODE_LEGACY), VALUTRIX_OK);
        EXPECT_EQ(valutrix_request_check(other), VALUTRIX_UNSUPPORTED_REQUEST);
        EXPECT_STREQ(valutrix_request_problem(other),
            "the legacy result exists only between lire (ITL) and euro (EUR)");
    }
    // The legacy result exists only between lire and euro, with none of the
    // legal result's options.
    Request request;
    ASSERT_EQ(valutrix_request_set_mode(request, VALUTRIX_MODE_LEGACY), VALUTRIX_OK);
    // The default lire-to-euro request is valid in legacy mode, and its problem text is the empty
    // string.
    EXPECT_EQ(valutrix_request_check(request), VALUTRIX_OK);
    EXPECT_STREQ(valutrix_request_problem(request), "");
    // Any legal-result option, here the rounding, makes a legacy request unsupported.
    ASSERT_EQ(valutrix_request_set_rounding(request, VALUTRIX_ROUND_UP), VALUTRIX_OK);
    EXPECT_EQ(valutrix_request_check(request), VALUTRIX_UNSUPPORTED_REQUEST);
}

TEST(LibraryRequest, ACopyIsIndependent) {
    Request request;
    ASSERT_EQ(valutrix_request_set_mark(request, ','), VALUTRIX_OK);
    // A raw handle, since the Request wrapper only owns handles from valutrix_request_new; it is
    // freed by hand below.
    valutrix_request* copy = valutrix_request_copy(request);
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(valutrix_request_set_mark(request, '.'), VALUTRIX_OK);
    // The copy keeps the ',' set before copying, unaffected by the '.' set afterwards on the
    // original.
    EXPECT_EQ(Convert(copy, "10000").text, "5,16");
    EXPECT_EQ(Convert(request, "10000").text, "5.16");
    valutrix_request_free(copy);
    // Copying a null request gives null.
    EXPECT_EQ(valutrix_request_copy(nullptr), nullptr);
}

TEST(LibraryStatus, EveryStatusHasItsText) {
    // Every status listed must have its own text, different from the fallback that values outside
    // the range get, such as -1 and 1000.
    for (int status :
        {VALUTRIX_OK, VALUTRIX_AMOUNT_ERROR, VALUTRIX_OUT_OF_RANGE, VALUTRIX_FLOATING_POINT_ERROR,
            VALUTRIX_INVALID_ARGUMENT, VALUTRIX_UNKNOWN_CURRENCY, VALUTRIX_UNSUPPORTED_REQUEST,
            VALUTRIX_BUFFER_TOO_SMALL, VALUTRIX_OUT_OF_MEMORY, VALUTRIX_INTERNAL_ERROR})
        EXPECT_STRNE(valutrix_status_text(status), "unknown status") << status;
    EXPECT_STREQ(valutrix_status_text(-1), "unknown status");
    EXPECT_STREQ(valutrix_status_text(1000), "unknown status");
}

TEST(LibraryVersion, IsTheProjects) { EXPECT_STREQ(valutrix_version(), VALUTRIX_EXPECTED_VERSION); }

// The caller sets `size` to the bytes of the structure it has, and the library fills only the
// fields that lie within them.
TEST(LibraryCurrencies, FillsOnlyTheFieldsTheCallerHas) {
    const std::size_t count = valutrix_currency_count();
    ASSERT_GE(count, 1u);
    bool lira = false;
    for (std::size_t i = 0; i < count; ++i) {
        // Zero-initialised so that every field the library leaves alone reads as null or zero.
        valutrix_currency c{};
        c.size = sizeof c;
        ASSERT_EQ(valutrix_currency_at(i, &c), VALUTRIX_OK);
        ASSERT_NE(c.code, nullptr);
        ASSERT_NE(c.name, nullptr);
        EXPECT_EQ(std::strlen(c.code), 3u);
        if (std::strcmp(c.code, "ITL") == 0) {
            lira = true;
            EXPECT_STREQ(c.rate, "1936.27");
            EXPECT_EQ(c.decimals, 0);
            EXPECT_STREQ(c.first_day, "1999-01-01");
        }
    }
    EXPECT_TRUE(lira);
    // The table is checked to hold exactly 21 currencies.
    EXPECT_EQ(count, 21u);
    // A caller compiled with a structure of the first two fields only.
    valutrix_currency c{};
    const char* untouched = "untouched";
    c.rate = untouched;
    // Covers only the fields before `rate`, so the call must fill `code` while `rate` keeps the
    // pointer placed there.
    c.size = offsetof(valutrix_currency, rate);
    EXPECT_EQ(valutrix_currency_at(0, &c), VALUTRIX_OK);
    EXPECT_NE(c.code, nullptr);
    EXPECT_EQ(c.rate, untouched);
    // A size covering no field past `size` itself is refused.
    c.size = sizeof c.size;
    EXPECT_EQ(valutrix_currency_at(0, &c), VALUTRIX_INVALID_ARGUMENT);
    c.size = sizeof c;
    EXPECT_EQ(valutrix_currency_at(count, &c), VALUTRIX_INVALID_ARGUMENT);
    EXPECT_EQ(valutrix_currency_at(0, nullptr), VALUTRIX_INVALID_ARGUMENT);
}

// Amount texts of every outcome, for the thread and environment tests.
std::vector<std::string> Texts() {
    // Fixed texts that reach an amount error, overflow, an invalid operation, the legal range
    // limit, and ordinary results with either decimal mark.
    std::vector<std::string> texts = {
        "abc", "1e400", "2e20", "1e306", "-9,68135", "9.68135", "1.5"};
    // A 64-bit linear congruential generator with a fixed seed, so every run builds the same 400
    // texts.
    std::uint64_t x = 12345;
    for (int i = 0; i < 400; ++i) {
        x = x * 6364136223846793005u + 1442695040888963407u;
        // Shifting by 4 to 43 bits keeps at most 60 bits, so the numbers range up to 19 digits and
        // are often short.
        std::string t = std::to_string(x >> (x % 40 + 4));
        // Every third text gets a mark in its middle, '.' when i is even and ',' when it is odd.
        // For i = 0, a ten-digit "1234567890" becomes "12345.67890". Texts whose mark differs from
        // the request's then exercise the failure paths too.
        if (i % 3 == 0) t.insert(t.size() / 2, i % 2 ? "," : ".");
        // Every seventh text is negative; i = 0 gets both a mark and a sign.
        if (i % 7 == 0) t.insert(0, "-");
        texts.push_back(t);
    }
    return texts;
}

// One request setting used by the thread and environment tests.
struct Setting {
    const char* from;
    const char* to;
    int mode;
    char mark;
};

// Both directions in both modes, each with one of the two marks.
const Setting kSettings[] = {
    {"ITL", "EUR", VALUTRIX_MODE_LEGACY, ','},
    {"EUR", "ITL", VALUTRIX_MODE_LEGACY, '.'},
    {"ITL", "EUR", VALUTRIX_MODE_LEGAL, '.'},
    {"EUR", "ITL", VALUTRIX_MODE_LEGAL, ','},
};

// Uses EXPECT rather than ASSERT because gtest's ASSERT macros can only return from functions
// returning void. Each call makes its own request, so the threads share no handle.
std::vector<Outcome> ConvertAll(const Setting& s, const std::vector<std::string>& texts) {
    Request request;
    EXPECT_EQ(valutrix_request_set_currencies(request, s.from, s.to), VALUTRIX_OK);
    EXPECT_EQ(valutrix_request_set_mode(request, s.mode), VALUTRIX_OK);
    EXPECT_EQ(valutrix_request_set_mark(request, s.mark), VALUTRIX_OK);
    std::vector<Outcome> outcomes;
    for (const std::string& t : texts) outcomes.push_back(Convert(request, t));
    return outcomes;
}

// std::vector's == uses this to compare the per-text outcomes element by element.
bool operator==(const Outcome& a, const Outcome& b) {
    return a.status == b.status && a.text == b.text;
}

TEST(LibraryThreads, EachThreadGetsWhatOneThreadGets) {
#ifdef VALUTRIX_EMULATOR_WITHOUT_THREADS
    GTEST_SKIP() << "the emulator that runs this target's tests cannot run a second thread";
#endif
    // The reference outcomes are computed on this thread before any other thread starts.
    const std::vector<std::string> texts = Texts();
    std::vector<std::vector<Outcome>> alone;
    for (const Setting& s : kSettings) alone.push_back(ConvertAll(s, texts));
    // Each setting on two threads at once, all eight together, many rounds.
    constexpr int kThreadsPerSetting = 2;
    constexpr int kRounds = 20;
    // One counter per thread, and each thread writes only its own, so the counters need no lock.
    // `texts` and `alone` are only read while the threads run.
    std::vector<int> mismatches(std::size(kSettings) * kThreadsPerSetting, 0);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < mismatches.size(); ++t) {
        // `t` is captured by value, because the loop variable keeps changing while the thread
        // runs.
        threads.emplace_back([&, t] {
            // Thread t and thread t + 4 run the same setting at the same time.
            const std::size_t s = t % std::size(kSettings);
            for (int round = 0; round < kRounds; ++round)
                if (!(ConvertAll(kSettings[s], texts) == alone[s])) ++mismatches[t];
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (std::size_t t = 0; t < mismatches.size(); ++t)
        EXPECT_EQ(mismatches[t], 0) << "thread " << t;
}

#if defined(__x86_64__) || defined(__i386__)
// The x87 control word, the x87 status word and, with SSE, the MXCSR register.
struct X87State {
    std::uint16_t control;
    std::uint16_t status;
    unsigned csr;
};

// fnstcw and fnstsw store the x87 control and status words; the status word may go through AX or
// straight to memory.
X87State StateNow() {
    X87State s;
    asm volatile("fnstcw %0" : "=m"(s.control));
    asm volatile("fnstsw %0" : "=am"(s.status));
#if defined(__SSE__)
    s.csr = _mm_getcsr();
#else
    // Zero without SSE, so the comparison of `csr` always succeeds there.
    s.csr = 0;
#endif
    return s;
}
#endif

// The caller's floating-point state as the library must leave it.
struct FloatState {
    // The value fegetround returns, and the exception flags in their opaque fexcept_t form.
    int rounding;
    fexcept_t flags;
#if defined(__x86_64__) || defined(__i386__)
    X87State x87;
#endif
};

FloatState FloatStateNow() {
    FloatState s;
    s.rounding = std::fegetround();
    // The flags of all exceptions are taken, so a flag raised or cleared by the library shows up
    // as a difference.
    std::fegetexceptflag(&s.flags, FE_ALL_EXCEPT);
#if defined(__x86_64__) || defined(__i386__)
    s.x87 = StateNow();
#endif
    return s;
}

// fexcept_t is opaque and is therefore compared byte by byte. Only the low byte of the x87 status
// word counts: its upper bits hold the condition codes and the stack top, which ordinary
// arithmetic changes.
bool operator==(const FloatState& a, const FloatState& b) {
    return a.rounding == b.rounding && std::memcmp(&a.flags, &b.flags, sizeof a.flags) == 0
#if defined(__x86_64__) || defined(__i386__)
           && a.x87.control == b.x87.control && (a.x87.status & 0xFF) == (b.x87.status & 0xFF) &&
           a.x87.csr == b.x87.csr
#endif
        ;
}

// Each setting's outcomes of `texts`, and of its audit for lire and euro,
// with the number of calls after which the floating-point state was not
// `before`.
struct Calls {
    std::vector<std::vector<Outcome>> outcomes;
    std::vector<std::vector<Audited>> audits;
    int changed = 0;
};

// Runs every setting over every text, once converting and once auditing. The floating-point state
// is compared with `before` after each call, so `changed` grows by up to two per text. The
// outcomes are collected so that another environment's results can be compared with them.
Calls CallAll(const std::vector<std::string>& texts, const FloatState& before) {
    Calls calls;
    for (const Setting& s : kSettings) {
        Request request;
        valutrix_request_set_currencies(request, s.from, s.to);
        valutrix_request_set_mode(request, s.mode);
        valutrix_request_set_mark(request, s.mark);
        std::vector<Outcome> outcomes;
        std::vector<Audited> audits;
        for (const std::string& t : texts) {
            outcomes.push_back(Convert(request, t));
            if (!(FloatStateNow() == before)) ++calls.changed;
            audits.push_back(Audit(request, t));
            if (!(FloatStateNow() == before)) ++calls.changed;
        }
        calls.outcomes.push_back(outcomes);
        calls.audits.push_back(audits);
    }
    return calls;
}

// Lets the per-setting audit vectors be compared whole.
bool operator==(const Audited& a, const Audited& b) {
    return a.status == b.status && a.legacy == b.legacy && a.legal == b.legal && a.same == b.same;
}

// The caller runs with 53-bit precision rounding toward zero on the x87
// unit, upward rounding on the SSE unit (or its only unit elsewhere), some
// flags raised, and the Italian locale: the results are those of the
// defaults, and all of it is as it was after each call.
TEST(LibraryEnvironment, TheCallersEnvironmentAndLocaleStayAsTheyWere) {
    const std::vector<std::string> texts = Texts();
    // The reference results, taken in the default environment before anything is changed.
    const Calls expected = CallAll(texts, FloatStateNow());

    // Copied into a string, because the pointer setlocale returns may be overwritten by its next
    // call.
    const std::string savedLocale = std::setlocale(LC_ALL, nullptr);
    const bool italian = std::setlocale(LC_ALL, "it_IT.UTF-8") != nullptr;
    std::fenv_t savedEnvironment;
    std::fegetenv(&savedEnvironment);
#if defined(__x86_64__) || defined(__i386__)
    const std::uint16_t control = 0x0E7F & ~0x0100;  // 53 bits, toward zero, masked
    asm volatile("fldcw %0" : : "m"(control));
#endif
    // fesetround returns zero when it has set the mode.
    ASSERT_EQ(std::fesetround(FE_UPWARD), 0);
    // Volatile, so the division happens at run time and actually raises the flag instead of being
    // folded by the compiler.
    volatile double third = 1.0;
    third = third / 3.0;  // raises the inexact flag
    std::feraiseexcept(FE_DIVBYZERO);
#if defined(__x86_64__) || defined(__i386__)
    // And the x87 unit's own inexact and zero-divide flags.
    volatile long double x87 = 1.0L;
    x87 = x87 / 3.0L;
    // Bit 0x20 of the x87 status word is its inexact flag, which the long double division must
    // have raised.
    ASSERT_EQ(StateNow().status & 0x20, 0x20);
#endif
    // Taken after all the changes: this is the state each library call must leave behind.
    const FloatState before = FloatStateNow();
    const char* localeBefore = std::setlocale(LC_NUMERIC, nullptr);
    const std::string numericBefore = localeBefore ? localeBefore : "";

    const Calls got = CallAll(texts, before);
    const std::string numericAfter = std::setlocale(LC_NUMERIC, nullptr);
    // Restored before the checks, so the tests after this one run with the saved environment and
    // locale.
    std::fesetenv(&savedEnvironment);
    std::setlocale(LC_ALL, savedLocale.c_str());

    EXPECT_EQ(got.changed, 0) << "calls that left the caller's floating-point state changed";
    EXPECT_EQ(numericAfter, numericBefore);
    EXPECT_TRUE(italian) << "no it_IT.UTF-8 locale (scripts/install-deps.sh test makes it)";
    for (std::size_t s = 0; s < std::size(kSettings); ++s) {
        // The outcomes under the changed environment and locale must equal those computed with the
        // defaults.
        EXPECT_TRUE(got.outcomes[s] == expected.outcomes[s]) << s;
        EXPECT_TRUE(got.audits[s] == expected.audits[s]) << s;
    }
}

// A caller with every flag clear, as a thread that has not computed yet,
// has them clear after every call, though nearly every conversion raises
// the inexact flag and a failed one resets the x87 unit.
TEST(LibraryEnvironment, ACallersClearFlagsStayClear) {
    std::fenv_t savedEnvironment;
    std::fegetenv(&savedEnvironment);
    // The C library clears its flags first, and fnclex then clears the x87 unit's own exception
    // flags.
    std::feclearexcept(FE_ALL_EXCEPT);
#if defined(__x86_64__) || defined(__i386__)
    asm volatile("fnclex");
    ASSERT_EQ(StateNow().status & 0xFF, 0);
#endif
    const FloatState before = FloatStateNow();
    // Every call must leave every flag clear, even though most conversions compute inexact
    // results.
    const Calls got = CallAll(Texts(), before);
    // The saved environment comes back before the check, whatever the outcome.
    std::fesetenv(&savedEnvironment);
    EXPECT_EQ(got.changed, 0) << "calls that left a flag raised";
}

}  // namespace
