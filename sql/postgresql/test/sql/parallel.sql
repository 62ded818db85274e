-- The functions in a parallel plan: four workers planned and launched, and
-- the same results as the serial plan of the same query.
CREATE TABLE amounts AS
    SELECT i, (i::bigint * 7919 % 100000007)::numeric * power(10::numeric, i % 13 - 2) AS lire,
           ((i::bigint * 104729) % 1000003)::numeric / 100 AS euro
    FROM generate_series(1, 200000) AS i;
ANALYZE amounts;

SET max_parallel_workers_per_gather = 4;
SET parallel_setup_cost = 0;
SET parallel_tuple_cost = 0;
SET min_parallel_table_scan_size = 0;
SET parallel_leader_participation = off;

EXPLAIN (COSTS OFF)
SELECT sum(valutrix_convert(lire, 'ITL', 'EUR')), sum(valutrix_legacy(lire, 'ITL', 'EUR')),
       count(*) FILTER (WHERE valutrix_differs(lire, 'ITL', 'EUR')),
       sum(valutrix_convert(euro, 'EUR', 'ITL')), sum(valutrix_legacy(euro, 'EUR', 'ITL'))
FROM amounts;

-- The workers were launched, not only planned.
CREATE FUNCTION pg_temp.workers_launched(query text) RETURNS integer LANGUAGE plpgsql AS $$
DECLARE
    plan json;
BEGIN
    EXECUTE 'EXPLAIN (ANALYZE, FORMAT JSON) ' || query INTO plan;
    RETURN (plan -> 0 -> 'Plan' -> 'Plans' -> 0 ->> 'Workers Launched')::integer;
END
$$;
SELECT pg_temp.workers_launched($$
    SELECT sum(valutrix_convert(lire, 'ITL', 'EUR')) FROM amounts$$) > 0 AS launched;

SELECT sum(valutrix_convert(lire, 'ITL', 'EUR')) AS legal_euro,
       sum(valutrix_legacy(lire, 'ITL', 'EUR')) AS legacy_euro,
       count(*) FILTER (WHERE valutrix_differs(lire, 'ITL', 'EUR')) AS differing,
       sum(valutrix_convert(euro, 'EUR', 'ITL')) AS legal_lire,
       sum(valutrix_legacy(euro, 'EUR', 'ITL')) AS legacy_lire
FROM amounts \gset parallel_

SET max_parallel_workers_per_gather = 0;
EXPLAIN (COSTS OFF)
SELECT sum(valutrix_convert(lire, 'ITL', 'EUR')) FROM amounts;
SELECT sum(valutrix_convert(lire, 'ITL', 'EUR')) = :'parallel_legal_euro' AS legal_euro,
       sum(valutrix_legacy(lire, 'ITL', 'EUR')) = :'parallel_legacy_euro' AS legacy_euro,
       count(*) FILTER (WHERE valutrix_differs(lire, 'ITL', 'EUR')) = :'parallel_differing'
           AS differing,
       sum(valutrix_convert(euro, 'EUR', 'ITL')) = :'parallel_legal_lire' AS legal_lire,
       sum(valutrix_legacy(euro, 'EUR', 'ITL')) = :'parallel_legacy_lire' AS legacy_lire
FROM amounts;
-- The sums are those of rows that were converted: some of them differ.
SELECT :'parallel_differing'::integer > 0 AS some_differ;

-- Per row too: the parallel results, kept in a table, against the serial.
SET max_parallel_workers_per_gather = 4;
CREATE TABLE parallel_results AS
    SELECT i, valutrix_convert(lire, 'ITL', 'EUR') AS legal, valutrix_legacy(lire, 'ITL', 'EUR') AS legacy
    FROM amounts;
SET max_parallel_workers_per_gather = 0;
SELECT count(*) AS rows_differing FROM amounts JOIN parallel_results USING (i)
WHERE legal <> valutrix_convert(lire, 'ITL', 'EUR') OR legacy <> valutrix_legacy(lire, 'ITL', 'EUR');
DROP TABLE parallel_results, amounts;
