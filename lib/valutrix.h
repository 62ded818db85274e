/* libvalutrix: the converter's exact conversions between the euro and the
 * currencies it replaced, for programs in C, C++ and any language that calls
 * C.
 *
 * One call converts one amount text under a request and writes the result
 * text, or the message that valutrix-convert writes for an amount it cannot
 * convert, into a buffer of the caller:
 *
 *     valutrix_request* request = valutrix_request_new();   // ITL to EUR, legal
 *     char out[VALUTRIX_RESULT_CAPACITY];
 *     size_t length;
 *     int status = valutrix_convert(request, "10000", 5, out, sizeof out, &length);
 *     // status VALUTRIX_OK, out "5.16", length 4
 *     valutrix_request_set_mark(request, ',');
 *     status = valutrix_convert(request, "abc", 3, out, sizeof out, &length);
 *     // status VALUTRIX_AMOUNT_ERROR, out "'abc' is not a valid floating point value."
 *     valutrix_request_set_currencies(request, "bgn", "EUR");
 *     status = valutrix_convert(request, "2000", 4, out, sizeof out, &length);
 *     // out "1022,58"; with valutrix_request_set_rounding(request,
 *     // VALUTRIX_ROUND_UP): "1022,59", as pay must be converted
 *     valutrix_request_set_currencies(request, "EUR", "ITL");
 *     valutrix_request_set_mode(request, VALUTRIX_MODE_LEGACY);
 *     status = valutrix_convert(request, "150", 3, out, sizeof out, &length);
 *     // out "290440": the window's result (the legal one is "290441")
 *     valutrix_request_set_currencies(request, "ITL", "EUR");
 *     status = valutrix_convert(request, "1e400", 5, out, sizeof out, &length);
 *     // status VALUTRIX_FLOATING_POINT_ERROR, out "Floating point overflow."
 *     valutrix_request_free(request);
 *
 * Codes are those of valutrix_currency_at and "EUR". The legal result is
 * that of Council Regulation (EC) No 1103/97: the rate as it stands, never an
 * inverse; between two national currencies through the euro.
 *
 * Texts are UTF-8 of the given length and need no terminating NUL; a text
 * that holds a NUL byte is no amount (VALUTRIX_AMOUNT_ERROR, as in the
 * converter). A result is written as valutrix-convert
 * writes it: legal results with exactly the target's decimals (or the
 * request's), the request's decimal mark, no grouping, no exponent, zero
 * without a sign; legacy results as the window shows them.
 *
 * Threads: every call may run on many threads at once. A request is read,
 * never written, by valutrix_convert, so threads may share one as long as
 * none changes it meanwhile. Nothing process-wide is read or written: the
 * decimal mark and the number conventions are the request's, never the
 * locale's; the floating-point environment that the legacy results need (on
 * x86, the x87 control word with 64-bit precision, rounding to nearest) is
 * set within the call and the caller's, flags included, is back when it
 * returns. No C++ exception leaves the library.
 *
 * ABI: the library is libvalutrix.so.1. The request is opaque; the one
 * structure the caller sees, valutrix_currency, carries its size, so that
 * later versions can add fields at its end. An enumerator's value never
 * changes meaning; new ones take new values. The first functions are under
 * the symbol version VALUTRIX_1, valutrix_convert_audit under VALUTRIX_1.1.
 */
#ifndef VALUTRIX_H
#define VALUTRIX_H

#include <stddef.h>

#if defined(_WIN32)
#define VALUTRIX_API
#elif defined(__GNUC__)
#define VALUTRIX_API __attribute__((visibility("default")))
#else
#define VALUTRIX_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* What a call returns. Below 16: the outcome of converting an amount, with
 * the converter's message in the output buffer. From 16: a call that could
 * not be made as asked, with no message (valutrix_status_text names it). */
typedef enum valutrix_status {
    VALUTRIX_OK = 0,
    /* The text is not an amount: "'abc' is not a valid floating point
     * value." */
    VALUTRIX_AMOUNT_ERROR = 1,
    /* Beyond the range of the legal conversions: "'1E30' is outside the
     * range of the legal conversion (at most 1.80E17 DEM)". */
    VALUTRIX_OUT_OF_RANGE = 2,
    /* A floating-point fault of the legacy arithmetic, with the window's
     * message: "Floating point overflow." (a lire text beyond what a double
     * holds, "1e400"), "Invalid floating point operation." (a result beyond
     * what the window's integer holds, "2e20" lire), "Floating point
     * division by zero.", "Floating point underflow.". A library without
     * valutrix_convert_audit (the version node VALUTRIX_1 alone) gave
     * VALUTRIX_AMOUNT_ERROR for these. */
    VALUTRIX_FLOATING_POINT_ERROR = 3,

    /* A null pointer where one is not allowed, or a value out of its range. */
    VALUTRIX_INVALID_ARGUMENT = 16,
    /* A currency code that is not EUR nor one in the currency table. */
    VALUTRIX_UNKNOWN_CURRENCY = 17,
    /* A request that cannot be converted: the same currency twice, the legacy
     * mode for a pair other than lire and euro. */
    VALUTRIX_UNSUPPORTED_REQUEST = 18,
    /* The text does not fit into the buffer: *length is its length, and a
     * buffer of length + 1 bytes takes it. */
    VALUTRIX_BUFFER_TOO_SMALL = 19,
    VALUTRIX_OUT_OF_MEMORY = 20,
    /* A fault of the library itself; never expected. */
    VALUTRIX_INTERNAL_ERROR = 21
} valutrix_status;

/* Which result: the regulation's exact one (the default), or the legacy one
 * that the window and earlier tools give, for lire and euro only. */
typedef enum valutrix_mode { VALUTRIX_MODE_LEGAL = 0, VALUTRIX_MODE_LEGACY = 1 } valutrix_mode;

/* How a legal result is rounded: an exact half away from zero (the
 * regulation's rule, the default), or away from zero on any remainder (the
 * rule for pay, which must never come out lower). */
typedef enum valutrix_rounding {
    VALUTRIX_ROUND_HALF_UP = 0,
    VALUTRIX_ROUND_UP = 1
} valutrix_rounding;

/* A result never needs more room than this, NUL included; a message may, as
 * it quotes the amount text. */
#define VALUTRIX_RESULT_CAPACITY 64

/* The library's version, "1.1.0": that of the converter it was built with. */
VALUTRIX_API const char* valutrix_version(void);

/* A short English text for a status: "the amount cannot be converted". Never
 * NULL; an unknown status gives "unknown status". */
VALUTRIX_API const char* valutrix_status_text(int status);

/* The conversion request. valutrix_request_new gives lire to euro, the legal
 * result, rounding half up, the target currency's decimals, an exact euro
 * amount in a triangulation, the decimal mark '.', and euro texts read with
 * '.' as the decimal point and no grouping. NULL when out of memory. */
typedef struct valutrix_request valutrix_request;
VALUTRIX_API valutrix_request* valutrix_request_new(void);
VALUTRIX_API valutrix_request* valutrix_request_copy(const valutrix_request* request);
/* NULL is allowed and does nothing. */
VALUTRIX_API void valutrix_request_free(valutrix_request* request);

/* The setters return VALUTRIX_OK, or VALUTRIX_INVALID_ARGUMENT (or, for a
 * code, VALUTRIX_UNKNOWN_CURRENCY) and leave the request unchanged. Whether
 * the whole request can be converted is said by valutrix_request_check and
 * by each valutrix_convert. */

/* Codes in any letter case: "EUR" or one of the table's ("bgn"). */
VALUTRIX_API int valutrix_request_set_currencies(
    valutrix_request* request, const char* source, const char* target);
VALUTRIX_API int valutrix_request_set_mode(valutrix_request* request, int mode);
VALUTRIX_API int valutrix_request_set_rounding(valutrix_request* request, int rounding);
/* The decimals of a legal result: 0 to 9, or -1 for the target's own. */
VALUTRIX_API int valutrix_request_set_decimals(valutrix_request* request, int decimals);
/* The euro amount between two national currencies rounded (half up) to
 * this many decimals, 3 to 9; -1 keeps it exact (the default). */
VALUTRIX_API int valutrix_request_set_euro_decimals(valutrix_request* request, int decimals);
/* The decimal mark that amounts are read and results written with: any byte
 * but a digit, a sign, 'e', 'E', a blank or NUL. */
VALUTRIX_API int valutrix_request_set_mark(valutrix_request* request, char mark);
/* The number conventions by which the legacy conversion of a euro text
 * reads it first (as the window reads a euro text by the user's locale):
 * the decimal point (one or more bytes), the thousands separator (NULL or ""
 * for none) and whether digits group by threes. The legal conversions and
 * lire texts do not use them. */
VALUTRIX_API int valutrix_request_set_conventions(valutrix_request* request,
    const char* decimal_point, const char* thousands_separator, int groups_of_three);

/* VALUTRIX_OK when the request can be converted, else
 * VALUTRIX_UNSUPPORTED_REQUEST (or VALUTRIX_INVALID_ARGUMENT for NULL).
 * valutrix_request_problem says why in a sentence: "the legacy result
 * exists only between lire (ITL) and euro (EUR)"; "" for a good request. */
VALUTRIX_API int valutrix_request_check(const valutrix_request* request);
VALUTRIX_API const char* valutrix_request_problem(const valutrix_request* request);

/* Converts the amount text of `size` bytes at `text` under `request`.
 * VALUTRIX_OK: `out` holds the result. A status below 16: `out` holds the
 * message valutrix-convert writes for the amount (with its full stop). Both
 * are NUL-terminated and *length is their length without the NUL. When the
 * text does not fit into `capacity` bytes, VALUTRIX_BUFFER_TOO_SMALL with
 * *length the length it needs, and `out` is left alone. A status from 16
 * otherwise, with nothing written. `out` may be NULL when `capacity` is 0. */
VALUTRIX_API int valutrix_convert(const valutrix_request* request, const char* text, size_t size,
    char* out, size_t capacity, size_t* length);

/* Both results of lire and euro at once, as valutrix-convert --audit writes
 * them: the legacy result into `legacy`, the legal one into `legal`, and
 * into *same 1 when they are the same amount ("1" and "1.00" are), else 0.
 * The request's source and target, mark, conventions, rounding and decimals
 * (the last two for the legal result) count; its mode does not. Either
 * conversion failing fails the amount: a status below 16 other than
 * VALUTRIX_OK, the message in `legacy` as valutrix_convert writes it,
 * *legal_length 0, and `legal` and *same left alone. When a text does not
 * fit, VALUTRIX_BUFFER_TOO_SMALL with the lengths needed in *legacy_length
 * and *legal_length, and nothing written. A pair other than lire and euro:
 * VALUTRIX_UNSUPPORTED_REQUEST, with nothing written. `same` may be NULL;
 * `legacy` and `legal` may be NULL when their capacity is 0.
 *
 *     valutrix_request_set_currencies(request, "EUR", "ITL");
 *     status = valutrix_convert_audit(request, "150", 3, legacy, sizeof legacy,
 *         &legacy_length, legal, sizeof legal, &legal_length, &same);
 *     // status VALUTRIX_OK, legacy "290440", legal "290441", same 0
 */
VALUTRIX_API int valutrix_convert_audit(const valutrix_request* request, const char* text,
    size_t size, char* legacy, size_t legacy_capacity, size_t* legacy_length, char* legal,
    size_t legal_capacity, size_t* legal_length, int* same);

/* The currency table: the national currencies that the euro replaced.
 * The caller sets `size` to sizeof(valutrix_currency); the library fills in
 * the fields that lie within it. The texts are the library's, constant, and
 * live as long as it is loaded. */
typedef struct valutrix_currency {
    size_t size;
    const char* code;      /* "ITL" */
    const char* rate;      /* units per euro, every digit, '.' as mark: "1936.27" */
    int decimals;          /* of a result in this currency: 0 for lire */
    const char* first_day; /* in the euro: "1999-01-01" */
    const char* name;      /* in English: "Italian lira" */
} valutrix_currency;

VALUTRIX_API size_t valutrix_currency_count(void);
/* VALUTRIX_OK, or VALUTRIX_INVALID_ARGUMENT for an index beyond the count,
 * a NULL pointer or a size below that of the first two fields. */
VALUTRIX_API int valutrix_currency_at(size_t index, valutrix_currency* currency);

#ifdef __cplusplus
}
#endif

#endif
