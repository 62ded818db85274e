-- The conversions between lire and euro: the legal and the legacy results
-- and the audit verdict, with the exact decimals of each result; NULLs.
-- (The extension is created by pg_regress --load-extension.)

-- Worked examples: amount, legal, legacy, and whether they differ.
SELECT amount, source, target,
       valutrix_convert(amount, source, target) AS legal,
       valutrix_legacy(amount, source, target) AS legacy,
       valutrix_differs(amount, source, target) AS differs
FROM (VALUES (10000::numeric, 'ITL', 'EUR'), (1000, 'ITL', 'EUR'), (-1000, 'ITL', 'EUR'),
             (968.135, 'ITL', 'EUR'), (9.68, 'ITL', 'EUR'), (0, 'ITL', 'EUR'),
             (123456789012345678, 'ITL', 'EUR'), (1e20, 'ITL', 'EUR'),
             (50, 'EUR', 'ITL'), (150, 'EUR', 'ITL'), (0.52, 'EUR', 'ITL'),
             (-0.52, 'EUR', 'ITL'), (0.000001, 'EUR', 'ITL'), (1e12, 'EUR', 'ITL'))
     AS cases (amount, source, target);

-- A legal result carries exactly the target's decimals, zero included and
-- without a sign; a numeric's own scale does not matter.
SELECT amount, valutrix_convert(amount, 'ITL', 'EUR') AS euro,
       scale(valutrix_convert(amount, 'ITL', 'EUR')) AS euro_scale,
       valutrix_convert(amount, 'EUR', 'ITL') AS lire,
       scale(valutrix_convert(amount, 'EUR', 'ITL')) AS lire_scale
FROM (VALUES (0::numeric), (-0.0001), (5.00000), (0.005), (-0.005)) AS cases (amount);

-- Exact halves round away from zero: 9.68135 lire is exactly half a cent,
-- 968.135 lire (above) half a euro; every digit is used, so one more digit
-- at the end takes an amount to either side of the half. Half a lira is
-- 0.000258228449544743... euro.
SELECT valutrix_convert(9.68135, 'ITL', 'EUR') AS half,
       valutrix_convert(-9.68135, 'ITL', 'EUR') AS minus_half,
       valutrix_convert(9.68134999999999999999, 'ITL', 'EUR') AS just_below,
       valutrix_convert(-9.68134999999999999999, 'ITL', 'EUR') AS minus_just_below,
       valutrix_convert(0.00025822844954474, 'EUR', 'ITL') AS lire_just_below_half,
       valutrix_convert(0.00025822844954475, 'EUR', 'ITL') AS lire_just_above_half,
       valutrix_convert(-0.00025822844954475, 'EUR', 'ITL') AS minus_lire_above_half;

-- Integers, bigints and text literals are cast to numeric as PostgreSQL
-- casts them; the codes are read in any letter case; options by name.
SELECT valutrix_convert(10000, 'itl', 'Eur'),
       valutrix_convert(10000::bigint, 'ITL', 'EUR'),
       valutrix_convert('1.5e4', 'ITL', 'EUR'),
       valutrix_convert(10000, source => 'ITL', target => 'EUR'),
       valutrix_convert(10000, 'ITL', 'EUR', rounding => 'half-up', decimals => -1);

-- A column converted, and the rows whose legacy and legal results differ.
CREATE TABLE ledger (id integer, lire numeric);
INSERT INTO ledger VALUES (1, 10000), (2, 2500000), (3, 1e17), (4, NULL), (5, 123456789012345678);
SELECT id, lire, valutrix_convert(lire, 'ITL', 'EUR') AS euro,
       valutrix_legacy(lire, 'ITL', 'EUR') AS window
FROM ledger WHERE valutrix_differs(lire, 'ITL', 'EUR') ORDER BY id;
SELECT id, valutrix_convert(lire, 'ITL', 'EUR') IS NULL AS is_null FROM ledger ORDER BY id;

-- Any NULL argument gives NULL.
SELECT valutrix_convert(NULL, 'ITL', 'EUR') IS NULL AS amount,
       valutrix_convert(1, NULL, 'EUR') IS NULL AS source,
       valutrix_convert(1, 'ITL', NULL) IS NULL AS target,
       valutrix_convert(1, 'ITL', 'EUR', NULL) IS NULL AS rounding,
       valutrix_convert(1, 'ITL', 'EUR', decimals => NULL) IS NULL AS decimals,
       valutrix_convert(1, 'ITL', 'EUR', euro_decimals => NULL) IS NULL AS euro_decimals,
       valutrix_legacy(NULL, 'ITL', 'EUR') IS NULL AS legacy,
       valutrix_differs(1, 'ITL', NULL) IS NULL AS differs;

-- The lira in the currency table.
SELECT * FROM valutrix_currencies() WHERE code = 'ITL';

-- The functions are declared immutable, strict and parallel safe.
SELECT proname, provolatile, proisstrict, proparallel
FROM pg_proc WHERE proname LIKE 'valutrix%' ORDER BY proname;

-- The extension is relocatable: moved to another schema, it still works
-- there.
CREATE SCHEMA money;
ALTER EXTENSION valutrix SET SCHEMA money;
SELECT money.valutrix_convert(10000, 'ITL', 'EUR'), money.valutrix_legacy(50, 'EUR', 'ITL');
ALTER EXTENSION valutrix SET SCHEMA public;
DROP SCHEMA money;
DROP TABLE ledger;
