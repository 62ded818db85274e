/* The valutrix SQLite extension: the exact conversions of libvalutrix
 * (valutrix.h) as SQL functions, loaded with `.load valutrix` or
 * load_extension('valutrix'), entry point sqlite3_valutrix_init.
 *
 *   valutrix_convert(amount, source, target [, rounding [, decimals [, euro_decimals]]])
 *   valutrix_legacy(amount, source, target)
 *   valutrix_differs(amount, source, target)
 *
 * An amount is INTEGER, TEXT (read with '.' as the mark, exactly as
 * valutrix-convert reads it) or REAL (read as the shortest decimal text that
 * gives the same double back); results are TEXT in exact decimal, the
 * verdict 0 or 1. A NULL argument gives NULL; a failure is an SQL error with
 * the converter's message. The functions are deterministic and innocuous, so
 * indexes and generated columns may use them.
 *
 * The request of a call is kept as auxiliary data of its source argument,
 * which SQLite keeps while that argument is a constant of the statement, with
 * the option values it was made from. */
#include <locale.h>
#include <pthread.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <sqlite3ext.h>

#include "valutrix.h"

SQLITE_EXTENSION_INIT1

enum { kConvert, kLegacy, kDiffers };

typedef struct Options {
    char source[16];
    char target[16];
    int rounding;
    int decimals;
    int euro_decimals;
} Options;

typedef struct Requests {
    Options options;
    valutrix_request* requests[2]; /* the function's, and the legal one for the verdict */
} Requests;

static void free_requests(void* p) {
    Requests* r = p;
    valutrix_request_free(r->requests[0]);
    valutrix_request_free(r->requests[1]);
    sqlite3_free(r);
}

static void error(sqlite3_context* context, const char* format, ...) {
    va_list args;
    char* message;
    va_start(args, format);
    message = sqlite3_vmprintf(format, args);
    va_end(args);
    if (message == NULL) {
        sqlite3_result_error_nomem(context);
        return;
    }
    sqlite3_result_error(context, message, -1);
    sqlite3_free(message);
}

/* "ATS, BEF, ..., BGN, EUR": the codes the library knows. */
static void unknown_currency(sqlite3_context* context, const char* code) {
    sqlite3_str* codes = sqlite3_str_new(NULL);
    size_t count = valutrix_currency_count();
    char* text;
    for (size_t i = 0; i < count; ++i) {
        valutrix_currency currency;
        currency.size = sizeof currency;
        if (valutrix_currency_at(i, &currency) == VALUTRIX_OK)
            sqlite3_str_appendf(codes, "%s, ", currency.code);
    }
    sqlite3_str_appendall(codes, "EUR");
    text = sqlite3_str_finish(codes);
    error(context, "unknown currency code '%s'; the codes are %s, in any letter case", code,
        text ? text : "");
    sqlite3_free(text);
}

static int is_code(const char* code, const char* of) { return strcasecmp(code, of) == 0; }

/* Why the library does not convert this request. */
static void unsupported(sqlite3_context* context, const Options* o, int mode) {
    const int lire_and_euro = (is_code(o->source, "ITL") && is_code(o->target, "EUR")) ||
                              (is_code(o->source, "EUR") && is_code(o->target, "ITL"));
    if (is_code(o->source, o->target))
        error(context, "the source and the target currency are the same: %s", o->source);
    else if (mode == VALUTRIX_MODE_LEGACY && !lire_and_euro)
        error(context, "the legacy results exist only between ITL and EUR, not from %s to %s",
            o->source, o->target);
    else if (o->euro_decimals != -1 && (is_code(o->source, "EUR") || is_code(o->target, "EUR")))
        error(context,
            "euro_decimals applies only between two national currencies, not from %s to %s",
            o->source, o->target);
    else
        error(context, "libvalutrix %s cannot convert from %s to %s with these options",
            valutrix_version(), o->source, o->target);
}

/* A request for the options, or NULL with the context's error set. */
static valutrix_request* make_request(sqlite3_context* context, const Options* o, int mode) {
    valutrix_request* request = valutrix_request_new();
    if (request == NULL) {
        sqlite3_result_error_nomem(context);
        return NULL;
    }
    if (valutrix_request_set_currencies(request, o->source, o->source) != VALUTRIX_OK)
        unknown_currency(context, o->source);
    else if (valutrix_request_set_currencies(request, o->target, o->target) != VALUTRIX_OK)
        unknown_currency(context, o->target);
    else if (valutrix_request_set_currencies(request, o->source, o->target) != VALUTRIX_OK ||
             valutrix_request_set_mode(request, mode) != VALUTRIX_OK ||
             valutrix_request_set_rounding(request, o->rounding) != VALUTRIX_OK ||
             valutrix_request_set_decimals(request, o->decimals) != VALUTRIX_OK ||
             valutrix_request_set_euro_decimals(request, o->euro_decimals) != VALUTRIX_OK ||
             valutrix_request_check(request) != VALUTRIX_OK)
        unsupported(context, o, mode);
    else return request;
    valutrix_request_free(request);
    return NULL;
}

/* Reads the options from the arguments after the amount; 0 with the error
 * set when one is bad. */
static int read_options(sqlite3_context* context, int argc, sqlite3_value** argv, Options* o) {
    const char* codes[2];
    memset(o, 0, sizeof *o);
    o->rounding = VALUTRIX_ROUND_HALF_UP;
    o->decimals = -1;
    o->euro_decimals = -1;
    for (int i = 0; i < 2; ++i) {
        codes[i] = (const char*)sqlite3_value_text(argv[1 + i]);
        if (codes[i] == NULL) {
            sqlite3_result_error_nomem(context);
            return 0;
        }
        if (strlen(codes[i]) >= sizeof o->source) {
            unknown_currency(context, codes[i]);
            return 0;
        }
    }
    strcpy(o->source, codes[0]);
    strcpy(o->target, codes[1]);
    if (argc > 3) {
        const char* rounding = (const char*)sqlite3_value_text(argv[3]);
        if (rounding && strcmp(rounding, "up") == 0) {
            o->rounding = VALUTRIX_ROUND_UP;
        } else if (!rounding || strcmp(rounding, "half-up") != 0) {
            error(
                context, "rounding must be 'half-up' or 'up', not '%s'", rounding ? rounding : "");
            return 0;
        }
    }
    for (int i = 4; i < argc; ++i) {
        const int euro = i == 5;
        sqlite3_int64 n = sqlite3_value_int64(argv[i]);
        const int integer = sqlite3_value_numeric_type(argv[i]) == SQLITE_INTEGER;
        const int ok = integer && (euro ? n == -1 || (n >= 3 && n <= 9) : n >= -1 && n <= 9);
        if (!ok) {
            error(context,
                euro ? "euro_decimals must be from 3 to 9, or -1 for an exact euro amount, not %s"
                     : "decimals must be from 0 to 9, or -1 for the target currency's own, not %s",
                sqlite3_value_text(argv[i]));
            return 0;
        }
        if (euro) o->euro_decimals = (int)n;
        else o->decimals = (int)n;
    }
    return 1;
}

/* The requests for this row: those of the last row when the options are the
 * same, else new ones, kept for the next. */
static Requests* requests_for(sqlite3_context* context, int argc, sqlite3_value** argv, int kind) {
    Options options;
    Requests* r;
    if (!read_options(context, argc, argv, &options)) return NULL;
    r = sqlite3_get_auxdata(context, 1);
    if (r != NULL && memcmp(&r->options, &options, sizeof options) == 0) return r;
    r = sqlite3_malloc(sizeof *r);
    if (r == NULL) {
        sqlite3_result_error_nomem(context);
        return NULL;
    }
    r->options = options;
    r->requests[1] = NULL;
    r->requests[0] = make_request(
        context, &options, kind == kConvert ? VALUTRIX_MODE_LEGAL : VALUTRIX_MODE_LEGACY);
    if (r->requests[0] != NULL && kind == kDiffers)
        r->requests[1] = make_request(context, &options, VALUTRIX_MODE_LEGAL);
    if (r->requests[0] == NULL || (kind == kDiffers && r->requests[1] == NULL)) {
        free_requests(r);
        return NULL;
    }
    /* SQLite frees r when it does not keep it, and may do so at once. */
    sqlite3_set_auxdata(context, 1, r, free_requests);
    if (sqlite3_get_auxdata(context, 1) != r) {
        sqlite3_result_error_nomem(context);
        return NULL;
    }
    return r;
}

/* The C locale, made once per process (by the first load on any thread) and
 * kept until the process ends. */
static locale_t c_locale;
static pthread_once_t c_locale_once = PTHREAD_ONCE_INIT;
static void make_c_locale(void) { c_locale = newlocale(LC_ALL_MASK, "C", (locale_t)0); }

/* The shortest text that strtod reads back as `value`, in the C locale's
 * conventions whatever the caller's locale is: 0.1 -> "0.1", 1e20 -> "1e+20". */
static void shortest_text(double value, char (*out)[32]) {
    locale_t previous = uselocale(c_locale);
    for (int digits = 1; digits <= 17; ++digits) {
        snprintf(*out, sizeof *out, "%.*g", digits, value);
        if (strtod(*out, NULL) == value) break;
    }
    uselocale(previous);
}

/* Converts `amount` under `request` into `out` (a buffer of `capacity`
 * bytes, or one of sqlite3_malloc's when that is too small: *heap). Returns
 * the status. */
static int convert(const valutrix_request* request, const char* text, size_t size, char* out,
    size_t capacity, char** heap, size_t* length) {
    int status = valutrix_convert(request, text, size, out, capacity, length);
    *heap = NULL;
    if (status == VALUTRIX_BUFFER_TOO_SMALL) {
        *heap = sqlite3_malloc64(*length + 1);
        if (*heap == NULL) return VALUTRIX_OUT_OF_MEMORY;
        status = valutrix_convert(request, text, size, *heap, *length + 1, length);
    }
    return status;
}

/* Compares two results as amounts: "5.2" and "5.20", "1.5E3" and "1500"
 * are the same. */
static int same_amount(const char* a, const char* b) {
    /* Both are exact decimal texts of the library; strtold would round, so
     * they are brought to digits, exponent and sign and compared as such. */
    char da[80], db[80];
    long ea, eb;
    int na, nb, sa, sb;
    const char* texts[2] = {a, b};
    char* digits[2] = {da, db};
    long* exponents[2] = {&ea, &eb};
    int *counts[2] = {&na, &nb}, *signs[2] = {&sa, &sb};
    for (int k = 0; k < 2; ++k) {
        const char* p = texts[k];
        int n = 0, seen_point = 0;
        long exponent = 0;
        *signs[k] = 0;
        if (*p == '-' || *p == '+') *signs[k] = *p++ == '-';
        for (; *p && *p != 'e' && *p != 'E'; ++p) {
            if (*p == '.') {
                seen_point = 1;
            } else if (*p >= '0' && *p <= '9') {
                if (n == 0 && *p == '0') {
                    if (seen_point) --exponent;
                    continue;
                }
                if (n < (int)sizeof da - 1) digits[k][n++] = *p;
                if (seen_point) --exponent;
            }
        }
        if (*p) exponent += strtol(p + 1, NULL, 10);
        /* Trailing zeros move into the exponent. */
        while (n > 0 && digits[k][n - 1] == '0') {
            --n;
            ++exponent;
        }
        digits[k][n] = '\0';
        *exponents[k] = exponent;
        *counts[k] = n;
    }
    if (na == 0 || nb == 0) return na == nb;
    return sa == sb && na == nb && ea == eb && memcmp(da, db, na) == 0;
}

static void function(sqlite3_context* context, int argc, sqlite3_value** argv) {
    const int kind = *(const int*)sqlite3_user_data(context);
    char number[32];
    const char* text;
    size_t size;
    Requests* r;
    char results[2][VALUTRIX_RESULT_CAPACITY];
    for (int i = 0; i < argc; ++i)
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL) return; /* NULL */
    r = requests_for(context, argc, argv, kind);
    if (r == NULL) return;
    switch (sqlite3_value_type(argv[0])) {
        case SQLITE_INTEGER:
            snprintf(number, sizeof number, "%lld", (long long)sqlite3_value_int64(argv[0]));
            text = number;
            size = strlen(number);
            break;
        case SQLITE_FLOAT:
            shortest_text(sqlite3_value_double(argv[0]), &number);
            text = number;
            size = strlen(number);
            break;
        case SQLITE_TEXT:
            text = (const char*)sqlite3_value_text(argv[0]);
            if (text == NULL) {
                sqlite3_result_error_nomem(context);
                return;
            }
            size = (size_t)sqlite3_value_bytes(argv[0]);
            break;
        default:
            sqlite3_result_error(context, "an amount is INTEGER, REAL or TEXT, not a BLOB", -1);
            return;
    }
    for (int i = 0; i < (kind == kDiffers ? 2 : 1); ++i) {
        char* heap;
        size_t length;
        const int status =
            convert(r->requests[i], text, size, results[i], sizeof results[i], &heap, &length);
        if (status == VALUTRIX_OUT_OF_MEMORY) {
            sqlite3_result_error_nomem(context);
        } else if (status != VALUTRIX_OK) {
            const char* message = heap ? heap : results[i];
            if (status >= 16) message = valutrix_status_text(status);
            sqlite3_result_error(context, message, -1);
        }
        sqlite3_free(heap);
        if (status != VALUTRIX_OK) return;
    }
    if (kind == kDiffers) sqlite3_result_int(context, !same_amount(results[0], results[1]));
    else sqlite3_result_text(context, results[0], -1, SQLITE_TRANSIENT);
}

__attribute__((visibility("default"))) int sqlite3_valutrix_init(
    sqlite3* db, char** error_message, const sqlite3_api_routines* api) {
    static const int kinds[] = {kConvert, kLegacy, kDiffers};
    static const struct {
        const char* name;
        int kind;
        int least, most;
    } functions[] = {
        {"valutrix_convert", 0, 3, 6},
        {"valutrix_legacy", 1, 3, 3},
        {"valutrix_differs", 2, 3, 3},
    };
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    SQLITE_EXTENSION_INIT2(api);
    pthread_once(&c_locale_once, make_c_locale);
    if (c_locale == (locale_t)0) {
        *error_message = sqlite3_mprintf("valutrix: no C locale");
        return SQLITE_ERROR;
    }
    for (size_t i = 0; i < sizeof functions / sizeof functions[0]; ++i) {
        for (int n = functions[i].least; n <= functions[i].most; ++n) {
            const int rc = sqlite3_create_function(db, functions[i].name, n, flags,
                (void*)&kinds[functions[i].kind], function, NULL, NULL);
            if (rc != SQLITE_OK) return rc;
        }
    }
    return SQLITE_OK;
}
