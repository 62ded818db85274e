/* The valutrix extension's functions: the exact conversions of libvalutrix
 * (valutrix.h) over numeric amounts. The amount goes to the library as the
 * text numeric_out writes for it, with every digit and '.' as the mark; the
 * result comes back as the numeric that numeric_in reads from the library's
 * text, so a legal result carries exactly the target's decimals.
 *
 * A request is built once per call site and option values: it is kept in
 * fn_extra with the texts it was made from, and freed with the function's
 * memory context. Nothing else is kept, so the functions are immutable and
 * safe in parallel workers. */
#include "postgres.h"

#include <string.h>

#include "fmgr.h"
#include "funcapi.h"
#include "lib/stringinfo.h"
#include "utils/builtins.h"
#include "utils/memutils.h"
#include "utils/numeric.h"

#include "valutrix.h"

PG_MODULE_MAGIC;

PG_FUNCTION_INFO_V1(valutrix_pg_convert);
PG_FUNCTION_INFO_V1(valutrix_pg_legacy);
PG_FUNCTION_INFO_V1(valutrix_pg_differs);
PG_FUNCTION_INFO_V1(valutrix_pg_currencies);

/* The option values a request was made from. */
typedef struct RequestKey {
    char source[16];
    char target[16];
    int mode;
    int rounding;
    int decimals;
    int euro_decimals;
} RequestKey;

/* One or two requests (the legacy and the legal one, for the audit). */
typedef struct RequestCache {
    RequestKey key;
    bool valid;
    valutrix_request* requests[2];
    MemoryContextCallback callback;
} RequestCache;

static void free_requests(RequestCache* cache) {
    for (int i = 0; i < 2; ++i) {
        valutrix_request_free(cache->requests[i]);
        cache->requests[i] = NULL;
    }
    cache->valid = false;
}

static void free_requests_callback(void* arg) { free_requests((RequestCache*)arg); }

/* "ATS, BEF, ..., BGN, EUR": the codes the library knows. */
static char* currency_codes(void) {
    StringInfoData codes;
    size_t count = valutrix_currency_count();
    initStringInfo(&codes);
    for (size_t i = 0; i < count; ++i) {
        valutrix_currency currency;
        currency.size = sizeof currency;
        if (valutrix_currency_at(i, &currency) == VALUTRIX_OK)
            appendStringInfo(&codes, "%s, ", currency.code);
    }
    appendStringInfoString(&codes, "EUR");
    return codes.data;
}

static bool is_euro(const char* code) { return pg_strcasecmp(code, "EUR") == 0; }

static void unknown_currency(const char* code) {
    ereport(ERROR,
        (errcode(ERRCODE_INVALID_PARAMETER_VALUE), errmsg("unknown currency code '%s'", code),
            errhint("The codes are %s, in any letter case.", currency_codes())));
}

/* A code is three letters: a longer text is unknown without asking. */
static void copy_code(char (*dest)[16], text* code) {
    int n = VARSIZE_ANY_EXHDR(code);
    if (n >= (int)sizeof *dest) unknown_currency(text_to_cstring(code));
    memcpy(*dest, VARDATA_ANY(code), n);
    (*dest)[n] = '\0';
}

/* The key of the arguments (text has no NUL byte, so a code ends at the
 * first). */
static RequestKey make_key(
    text* source, text* target, int mode, const char* rounding, int decimals, int euro_decimals) {
    RequestKey key;
    memset(&key, 0, sizeof key);
    copy_code(&key.source, source);
    copy_code(&key.target, target);
    key.mode = mode;
    if (strcmp(rounding, "half-up") == 0) key.rounding = VALUTRIX_ROUND_HALF_UP;
    else if (strcmp(rounding, "up") == 0) key.rounding = VALUTRIX_ROUND_UP;
    else
        ereport(ERROR, (errcode(ERRCODE_INVALID_PARAMETER_VALUE),
                           errmsg("rounding must be 'half-up' or 'up', not '%s'", rounding)));
    if (decimals < -1 || decimals > 9)
        ereport(
            ERROR, (errcode(ERRCODE_INVALID_PARAMETER_VALUE),
                       errmsg("decimals must be from 0 to 9, or -1 for the target currency's own, "
                              "not %d",
                           decimals)));
    if (euro_decimals != -1 && (euro_decimals < 3 || euro_decimals > 9))
        ereport(
            ERROR, (errcode(ERRCODE_INVALID_PARAMETER_VALUE),
                       errmsg("euro_decimals must be from 3 to 9, or -1 for an exact euro amount, "
                              "not %d",
                           euro_decimals)));
    key.decimals = decimals;
    key.euro_decimals = euro_decimals;
    return key;
}

/* The error for a request the library does not convert, saying why. */
static void report_unsupported(const RequestKey* key) {
    const bool lire_and_euro = (pg_strcasecmp(key->source, "ITL") == 0 && is_euro(key->target)) ||
                               (is_euro(key->source) && pg_strcasecmp(key->target, "ITL") == 0);
    if (pg_strcasecmp(key->source, key->target) == 0)
        ereport(
            ERROR, (errcode(ERRCODE_INVALID_PARAMETER_VALUE),
                       errmsg("the source and the target currency are the same: %s", key->source)));
    if (key->mode == VALUTRIX_MODE_LEGACY && !lire_and_euro)
        ereport(ERROR,
            (errcode(ERRCODE_INVALID_PARAMETER_VALUE),
                errmsg("the legacy results exist only between ITL and EUR, not from %s to %s",
                    key->source, key->target)));
    if (key->euro_decimals != -1 && (is_euro(key->source) || is_euro(key->target)))
        ereport(ERROR, (errcode(ERRCODE_INVALID_PARAMETER_VALUE),
                           errmsg("euro_decimals applies only between two national currencies, "
                                  "not from %s to %s",
                               key->source, key->target)));
    ereport(ERROR, (errcode(ERRCODE_INVALID_PARAMETER_VALUE),
                       errmsg("libvalutrix %s cannot convert from %s to %s with these options",
                           valutrix_version(), key->source, key->target)));
}

/* A request for `key`, or an error; nothing is left allocated on error. */
static valutrix_request* build_request(const RequestKey* key, int mode) {
    const char* unknown = NULL;
    int status;
    valutrix_request* request = valutrix_request_new();
    if (request == NULL) ereport(ERROR, (errcode(ERRCODE_OUT_OF_MEMORY), errmsg("out of memory")));
    if (valutrix_request_set_currencies(request, key->source, key->source) != VALUTRIX_OK)
        unknown = key->source;
    else if (valutrix_request_set_currencies(request, key->target, key->target) != VALUTRIX_OK)
        unknown = key->target;
    if (unknown == NULL) {
        valutrix_request_set_currencies(request, key->source, key->target);
        status = valutrix_request_set_mode(request, mode);
        if (status == VALUTRIX_OK) status = valutrix_request_set_rounding(request, key->rounding);
        if (status == VALUTRIX_OK) status = valutrix_request_set_decimals(request, key->decimals);
        if (status == VALUTRIX_OK)
            status = valutrix_request_set_euro_decimals(request, key->euro_decimals);
        if (status == VALUTRIX_OK) status = valutrix_request_check(request);
        if (status == VALUTRIX_OK) return request;
    }
    valutrix_request_free(request);
    if (unknown != NULL) unknown_currency(unknown);
    report_unsupported(key);
    return NULL; /* not reached */
}

/* The requests of this call site for `key`: from fn_extra when the key is
 * the same as the last row's, else made anew. */
static RequestCache* requests_for(FunctionCallInfo fcinfo, const RequestKey* key, int count) {
    RequestCache* cache = (RequestCache*)fcinfo->flinfo->fn_extra;
    if (cache == NULL) {
        cache = MemoryContextAllocZero(fcinfo->flinfo->fn_mcxt, sizeof *cache);
        cache->callback.func = free_requests_callback;
        cache->callback.arg = cache;
        MemoryContextRegisterResetCallback(fcinfo->flinfo->fn_mcxt, &cache->callback);
        fcinfo->flinfo->fn_extra = cache;
    }
    if (cache->valid && memcmp(&cache->key, key, sizeof *key) == 0) return cache;
    free_requests(cache);
    cache->requests[0] = build_request(key, key->mode);
    if (count == 2) {
        PG_TRY();
        { cache->requests[1] = build_request(key, VALUTRIX_MODE_LEGAL); }
        PG_CATCH();
        {
            free_requests(cache);
            PG_RE_THROW();
        }
        PG_END_TRY();
    }
    cache->key = *key;
    cache->valid = true;
    return cache;
}

/* The SQLSTATE of a failure the library reports for an amount. The faults
 * of the legacy arithmetic come from amounts beyond what it can hold. */
static int sqlstate_of(int status) {
    switch (status) {
        case VALUTRIX_AMOUNT_ERROR: return ERRCODE_INVALID_TEXT_REPRESENTATION;
        case VALUTRIX_FLOATING_POINT_ERROR:
        case VALUTRIX_OUT_OF_RANGE: return ERRCODE_NUMERIC_VALUE_OUT_OF_RANGE;
        case VALUTRIX_OUT_OF_MEMORY: return ERRCODE_OUT_OF_MEMORY;
        case VALUTRIX_INVALID_ARGUMENT:
        case VALUTRIX_UNKNOWN_CURRENCY:
        case VALUTRIX_UNSUPPORTED_REQUEST: return ERRCODE_INVALID_PARAMETER_VALUE;
        default:
            /* Any other failure for an amount is the amount's. */
            return status < 16 ? ERRCODE_DATA_EXCEPTION : ERRCODE_INTERNAL_ERROR;
    }
}

/* The amount converted under `request`, as the numeric of the result text;
 * a failure is an error with the converter's message. */
static Datum convert(const valutrix_request* request, Numeric amount) {
    char* text = DatumGetCString(DirectFunctionCall1(numeric_out, NumericGetDatum(amount)));
    size_t size = strlen(text);
    char buffer[VALUTRIX_RESULT_CAPACITY];
    char* out = buffer;
    size_t length;
    int status = valutrix_convert(request, text, size, out, sizeof buffer, &length);
    if (status == VALUTRIX_BUFFER_TOO_SMALL) {
        /* A message that quotes a long amount. */
        out = palloc(length + 1);
        status = valutrix_convert(request, text, size, out, length + 1, &length);
    }
    if (status == VALUTRIX_OK)
        return DirectFunctionCall3(
            numeric_in, CStringGetDatum(out), ObjectIdGetDatum(InvalidOid), Int32GetDatum(-1));
    if (status < 16) ereport(ERROR, (errcode(sqlstate_of(status)), errmsg("%s", out)));
    ereport(ERROR, (errcode(sqlstate_of(status)),
                       errmsg("libvalutrix: %s", valutrix_status_text(status))));
    return (Datum)0; /* not reached */
}

/* valutrix_convert(amount, source, target, rounding, decimals, euro_decimals):
 * the legal result. */
Datum valutrix_pg_convert(PG_FUNCTION_ARGS) {
    char* rounding = text_to_cstring(PG_GETARG_TEXT_PP(3));
    RequestKey key = make_key(PG_GETARG_TEXT_PP(1), PG_GETARG_TEXT_PP(2), VALUTRIX_MODE_LEGAL,
        rounding, PG_GETARG_INT32(4), PG_GETARG_INT32(5));
    RequestCache* cache = requests_for(fcinfo, &key, 1);
    PG_RETURN_DATUM(convert(cache->requests[0], PG_GETARG_NUMERIC(0)));
}

/* valutrix_legacy(amount, source, target): the window's result. */
Datum valutrix_pg_legacy(PG_FUNCTION_ARGS) {
    RequestKey key = make_key(
        PG_GETARG_TEXT_PP(1), PG_GETARG_TEXT_PP(2), VALUTRIX_MODE_LEGACY, "half-up", -1, -1);
    RequestCache* cache = requests_for(fcinfo, &key, 1);
    PG_RETURN_DATUM(convert(cache->requests[0], PG_GETARG_NUMERIC(0)));
}

/* valutrix_differs(amount, source, target): whether the legacy and the
 * legal result are different amounts. */
Datum valutrix_pg_differs(PG_FUNCTION_ARGS) {
    Numeric amount = PG_GETARG_NUMERIC(0);
    RequestKey key = make_key(
        PG_GETARG_TEXT_PP(1), PG_GETARG_TEXT_PP(2), VALUTRIX_MODE_LEGACY, "half-up", -1, -1);
    RequestCache* cache = requests_for(fcinfo, &key, 2);
    Datum legacy = convert(cache->requests[0], amount);
    Datum legal = convert(cache->requests[1], amount);
    PG_RETURN_BOOL(!DatumGetBool(DirectFunctionCall2(numeric_eq, legacy, legal)));
}

/* valutrix_currencies(): the library's currency table, one row a currency. */
Datum valutrix_pg_currencies(PG_FUNCTION_ARGS) {
    ReturnSetInfo* rsinfo = (ReturnSetInfo*)fcinfo->resultinfo;
    size_t count = valutrix_currency_count();
    InitMaterializedSRF(fcinfo, 0);
    for (size_t i = 0; i < count; ++i) {
        valutrix_currency currency;
        Datum values[5];
        bool nulls[5] = {false, false, false, false, false};
        currency.size = sizeof currency;
        if (valutrix_currency_at(i, &currency) != VALUTRIX_OK)
            ereport(ERROR, (errcode(ERRCODE_INTERNAL_ERROR),
                               errmsg("libvalutrix gives no currency at %zu of %zu", i, count)));
        values[0] = CStringGetTextDatum(currency.code);
        values[1] = DirectFunctionCall3(numeric_in, CStringGetDatum(currency.rate),
            ObjectIdGetDatum(InvalidOid), Int32GetDatum(-1));
        values[2] = Int32GetDatum(currency.decimals);
        values[3] = DirectFunctionCall1(date_in, CStringGetDatum(currency.first_day));
        values[4] = CStringGetTextDatum(currency.name);
        tuplestore_putvalues(rsinfo->setResult, rsinfo->setDesc, values, nulls);
    }
    return (Datum)0;
}
