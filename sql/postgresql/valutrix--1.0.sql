-- The valutrix extension: exact conversions between the euro and the
-- currencies it replaced, in SQL. Loaded by CREATE EXTENSION valutrix.
\echo Use "CREATE EXTENSION valutrix" to load this file. \quit

-- Every function gives the same result for the same arguments and keeps no
-- state, so all are IMMUTABLE and PARALLEL SAFE; a NULL argument gives NULL.
-- The optional arguments take -1 for "not set", since a STRICT function
-- returns NULL for a NULL argument.
CREATE FUNCTION valutrix_convert(
    amount numeric, source text, target text,
    rounding text DEFAULT 'half-up', decimals integer DEFAULT -1,
    euro_decimals integer DEFAULT -1)
RETURNS numeric
AS 'MODULE_PATHNAME', 'valutrix_pg_convert'
LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;

COMMENT ON FUNCTION valutrix_convert(numeric, text, text, text, integer, integer) IS
'The legal result (Council Regulation (EC) No 1103/97) of amount from source to target, '
'codes EUR or a national currency in any letter case: exact, with the target''s decimals '
'(or decimals, 0 to 9), rounding ''half-up'' (an exact half away from zero) or ''up'' (away '
'from zero on any remainder); between two national currencies through the euro, exact or '
'rounded to euro_decimals (3 to 9). Errors: 22P02 unreadable amount, 22003 out of range, '
'22023 unknown currency or bad option.';

CREATE FUNCTION valutrix_legacy(amount numeric, source text, target text)
RETURNS numeric
AS 'MODULE_PATHNAME', 'valutrix_pg_legacy'
LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;

COMMENT ON FUNCTION valutrix_legacy(numeric, text, text) IS
'The legacy result of amount between ITL and EUR (either way), as the Valutrix window and '
'the earlier tools it reproduces give it: the numeric of the text the window writes. '
'Errors: 22P02 unreadable amount, 22003 out of range (the legacy arithmetic''s faults '
'included), 22023 another pair of currencies.';

CREATE FUNCTION valutrix_differs(amount numeric, source text, target text)
RETURNS boolean
AS 'MODULE_PATHNAME', 'valutrix_pg_differs'
LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;

COMMENT ON FUNCTION valutrix_differs(numeric, text, text) IS
'The audit verdict between ITL and EUR: true when the legacy result (valutrix_legacy) and '
'the legal result (valutrix_convert) of amount are different amounts. Errors as those of '
'valutrix_legacy.';

CREATE FUNCTION valutrix_currencies(
    OUT code text, OUT rate numeric, OUT decimals integer, OUT first_day date, OUT name text)
RETURNS SETOF record
AS 'MODULE_PATHNAME', 'valutrix_pg_currencies'
LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE ROWS 21;

COMMENT ON FUNCTION valutrix_currencies() IS
'The national currencies that the euro replaced: code, units per euro as fixed, the decimals '
'of a result in the currency, the first day in the euro, the English name.';
