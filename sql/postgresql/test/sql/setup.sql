-- What the other tests share, made once in the test database before them:
-- a query's result, or its SQLSTATE and message.
CREATE SCHEMA valutrix_test;
CREATE FUNCTION valutrix_test.outcome(query text) RETURNS text LANGUAGE plpgsql AS $$
DECLARE
    result text;
BEGIN
    EXECUTE query INTO result;
    RETURN 'ok: ' || result;
EXCEPTION WHEN OTHERS THEN
    RETURN SQLSTATE || ': ' || SQLERRM;
END
$$;
