/* Converts amount texts, one a line from standard input, through libvalutrix,
 * and writes what valutrix-convert writes for them in its line mode: the
 * result on standard output, or an empty line there and "line N: message" on
 * standard error. The tests compare the two programs on the same lines; the
 * install tests build this file against the installed library.
 *
 *   valutrix-lib-lines [--from CODE] [--to CODE] [--legacy] [--rounding up]
 *                      [--decimals N] [--euro-decimals N] [--mark C]
 *                      [--conventions POINT SEPARATOR]
 *
 * Exit status 0 when every line converted, 1 when one failed, 2 for a bad
 * request (with the library's text for its status). */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <valutrix.h>

static int usage(const char* what, int status) {
    fprintf(stderr, "valutrix-lib-lines: %s: %s\n", what, valutrix_status_text(status));
    return 2;
}

int main(int argc, char** argv) {
    valutrix_request* request = valutrix_request_new();
    const char* from = "ITL";
    const char* to = "EUR";
    int status = VALUTRIX_OK;
    int i;
    if (!request) return usage("request", VALUTRIX_OUT_OF_MEMORY);
    for (i = 1; i < argc && status == VALUTRIX_OK; ++i) {
        const char* option = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : NULL;
        if (strcmp(option, "--legacy") == 0) {
            status = valutrix_request_set_mode(request, VALUTRIX_MODE_LEGACY);
            continue;
        }
        if (!value) return usage(option, VALUTRIX_INVALID_ARGUMENT);
        ++i;
        if (strcmp(option, "--from") == 0) {
            from = value;
        } else if (strcmp(option, "--to") == 0) {
            to = value;
        } else if (strcmp(option, "--rounding") == 0) {
            status = valutrix_request_set_rounding(
                request, strcmp(value, "up") == 0 ? VALUTRIX_ROUND_UP : VALUTRIX_ROUND_HALF_UP);
        } else if (strcmp(option, "--decimals") == 0) {
            status = valutrix_request_set_decimals(request, atoi(value));
        } else if (strcmp(option, "--euro-decimals") == 0) {
            status = valutrix_request_set_euro_decimals(request, atoi(value));
        } else if (strcmp(option, "--mark") == 0) {
            status = valutrix_request_set_mark(request, value[0]);
        } else if (strcmp(option, "--conventions") == 0 && i + 1 < argc) {
            ++i;
            status = valutrix_request_set_conventions(request, value, argv[i], argv[i][0] != '\0');
        } else {
            return usage(option, VALUTRIX_INVALID_ARGUMENT);
        }
    }
    if (status == VALUTRIX_OK) status = valutrix_request_set_currencies(request, from, to);
    if (status == VALUTRIX_OK) status = valutrix_request_check(request);
    if (status != VALUTRIX_OK) return usage("request", status);

    {
        char* line = NULL;
        size_t room = 0;
        size_t capacity = 256;
        char* out = malloc(capacity);
        long number = 0;
        int failed = 0;
        ssize_t n;
        while (out && (n = getline(&line, &room, stdin)) >= 0) {
            size_t length;
            ++number;
            /* A line ends at "\n" or "\r\n", as the converter's lines do. */
            if (n > 0 && line[n - 1] == '\n') {
                --n;
                if (n > 0 && line[n - 1] == '\r') --n;
            }
            status = valutrix_convert(request, line, (size_t)n, out, capacity, &length);
            if (status == VALUTRIX_BUFFER_TOO_SMALL) {
                /* A message quoting a long text: the length it needs, and again. */
                char* bigger = realloc(out, length + 1);
                if (!bigger) break;
                out = bigger;
                capacity = length + 1;
                status = valutrix_convert(request, line, (size_t)n, out, capacity, &length);
            }
            if (status == VALUTRIX_OK) {
                printf("%s\n", out);
            } else if (status < VALUTRIX_INVALID_ARGUMENT) {
                printf("\n");
                fprintf(stderr, "line %ld: %s\n", number, out);
                failed = 1;
            } else {
                return usage("convert", status);
            }
        }
        free(line);
        free(out);
        valutrix_request_free(request);
        return failed;
    }
}
