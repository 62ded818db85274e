-- The other currencies of the table: the legal results from and to the
-- euro and between two of them through the euro, with the rounding rule,
-- the decimals and the euro decimals of a triangulation.
SELECT count(*) AS currencies, count(*) FILTER (WHERE decimals = 0) AS without_cents
FROM valutrix_currencies();
SELECT * FROM valutrix_currencies() WHERE code IN ('BGN', 'BEF', 'CYP', 'MTL') ORDER BY code;

-- Worked examples: 100 BGN, 1.70 BGN, 2000 BGN by the regulation and by
-- the rule for pay, 150 EUR in lire, 1000 BEF and 1000 DEM in lire through
-- the euro (exact, then with 3 euro decimals), 1.23456 EUR in escudos.
SELECT amount, source, target, rounding, euro_decimals,
       valutrix_convert(amount, source, target, rounding => rounding,
                        euro_decimals => euro_decimals) AS legal
FROM (VALUES (100::numeric, 'BGN', 'EUR', 'half-up', -1), (1.70, 'BGN', 'EUR', 'half-up', -1),
             (2000, 'BGN', 'EUR', 'half-up', -1), (2000, 'BGN', 'EUR', 'up', -1),
             (-2000, 'BGN', 'EUR', 'up', -1), (150, 'EUR', 'ITL', 'half-up', -1),
             (1000, 'BEF', 'ITL', 'half-up', -1), (1000, 'BEF', 'ITL', 'half-up', 3),
             (1000, 'DEM', 'ITL', 'half-up', -1), (1.23456, 'EUR', 'PTE', 'half-up', -1),
             (51.13, 'EUR', 'BGN', 'half-up', -1), (100, 'bgn', 'dem', 'half-up', -1))
     AS cases (amount, source, target, rounding, euro_decimals);

-- Each currency's own decimals, and the decimals asked for.
SELECT code, valutrix_convert(1000, 'EUR', code) AS from_euro,
       valutrix_convert(1000, code, 'EUR') AS to_euro,
       valutrix_convert(1000, code, 'EUR', decimals => 5) AS five_decimals,
       valutrix_convert(1000, 'EUR', code, decimals => 0) AS whole_units
FROM valutrix_currencies() ORDER BY code;

-- The failures that only these pairs and options have.
SELECT query, valutrix_test.outcome(query)
FROM (VALUES
    ($$SELECT valutrix_legacy(100, 'BGN', 'EUR')$$),
    ($$SELECT valutrix_differs(100, 'EUR', 'DEM')$$),
    ($$SELECT valutrix_convert(100, 'BGN', 'EUR', euro_decimals => 3)$$),
    ($$SELECT valutrix_convert(100, 'BGN', 'bgn')$$),
    ($$SELECT valutrix_convert(1e30, 'BGN', 'EUR')$$),
    ($$SELECT valutrix_convert('NaN', 'BGN', 'DEM')$$)
) AS cases (query);

-- An unknown code's error lists the codes.
SELECT valutrix_convert(1, 'USD', 'EUR');
