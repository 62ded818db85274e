-- Every failure: an SQL error with the right SQLSTATE and the converter's
-- message, which aborts the statement and the transaction.
-- (A message that quotes a long amount is cut short here.)
SELECT query, left(valutrix_test.outcome(query), 140) AS outcome
FROM (VALUES
    -- The amount cannot be read by the converter, or by numeric.
    ($$SELECT valutrix_convert('NaN', 'ITL', 'EUR')$$),
    ($$SELECT valutrix_legacy('NaN', 'ITL', 'EUR')$$),
    ($$SELECT valutrix_convert('Infinity', 'EUR', 'ITL')$$),
    ($$SELECT valutrix_legacy('-Infinity', 'EUR', 'ITL')$$),
    ($$SELECT valutrix_differs('NaN', 'ITL', 'EUR')$$),
    ($$SELECT valutrix_convert('abc', 'ITL', 'EUR')$$),
    -- Beyond the range of the legal conversions, of the legacy arithmetic.
    ($$SELECT valutrix_convert(1e21, 'ITL', 'EUR')$$),
    ($$SELECT valutrix_convert(-1e21, 'ITL', 'EUR')$$),
    ($$SELECT valutrix_convert(1e16, 'EUR', 'ITL')$$),
    ($$SELECT valutrix_legacy(1e20, 'EUR', 'ITL')$$),
    ($$SELECT valutrix_legacy(1e400, 'EUR', 'ITL')$$),
    ($$SELECT valutrix_legacy(1e400, 'ITL', 'EUR')$$),
    ($$SELECT valutrix_differs(1e16, 'EUR', 'ITL')$$),
    -- Unknown currencies and bad options.
    ($$SELECT valutrix_convert(1, 'XYZ', 'EUR')$$),
    ($$SELECT valutrix_convert(1, 'ITL', 'EURO')$$),
    ($$SELECT valutrix_convert(1, '', 'EUR')$$),
    ($$SELECT valutrix_convert(1, 'ITL', 'a much longer text than a code')$$),
    ($$SELECT valutrix_convert(1, 'ITL', 'ITL')$$),
    ($$SELECT valutrix_convert(1, 'EUR', 'eur')$$),
    ($$SELECT valutrix_convert(1, 'ITL', 'EUR', rounding => 'down')$$),
    ($$SELECT valutrix_convert(1, 'ITL', 'EUR', rounding => 'UP ')$$),
    ($$SELECT valutrix_convert(1, 'ITL', 'EUR', decimals => 10)$$),
    ($$SELECT valutrix_convert(1, 'ITL', 'EUR', decimals => -2)$$),
    ($$SELECT valutrix_convert(1, 'ITL', 'EUR', euro_decimals => 2)$$),
    ($$SELECT valutrix_convert(1, 'ITL', 'EUR', euro_decimals => 10)$$),
    ($$SELECT valutrix_convert(1, 'ITL', 'EUR', euro_decimals => 3)$$),
    ($$SELECT valutrix_legacy(1, 'ITL', 'ITL')$$),
    ($$SELECT valutrix_legacy(1, 'XYZ', 'EUR')$$)
) AS cases (query);

-- A failing row aborts the whole statement: no row is updated.
CREATE TABLE prices (lire numeric, euro numeric);
INSERT INTO prices VALUES (10000, NULL), ('NaN', NULL), (20000, NULL);
UPDATE prices SET euro = valutrix_convert(lire, 'ITL', 'EUR');
SELECT count(euro) AS converted FROM prices;
-- And the transaction it is in.
BEGIN;
UPDATE prices SET euro = valutrix_convert(lire, 'ITL', 'EUR') WHERE lire <> 'NaN';
SELECT valutrix_convert(lire, 'ITL', 'EUR') FROM prices;
SELECT 1;
ROLLBACK;
SELECT count(euro) AS converted FROM prices;
-- The error carries the SQLSTATE to the client as well.
\set VERBOSITY sqlstate
SELECT valutrix_convert(lire, 'ITL', 'EUR') FROM prices;
\set VERBOSITY default
DROP TABLE prices;
