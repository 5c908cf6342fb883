-- A calendar date as yyyy-MM-dd, or with `with_time` also yyyy-MM-dd hh:mm:ss. The
-- check sits on each column rather than on the domain, so that a refusal names the
-- column. Plain SQL that the server inlines into each check: it runs for every row an
-- upload writes, so it uses no regular expression, cast to date or exception block.
CREATE OR REPLACE FUNCTION jet_is_date(v text, with_time boolean DEFAULT true) RETURNS boolean
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE
        WHEN v IS NULL THEN NULL
        WHEN translate(v, '012345678', '999999999')
            NOT IN ('9999-99-99', '9999-99-99 99:99:99') THEN false
        WHEN length(v) > 10 AND (NOT with_time OR substr(v, 12, 2)::int > 23
            OR substr(v, 15, 2)::int > 59 OR substr(v, 18, 2)::int > 59) THEN false
        ELSE substr(v, 1, 4)::int > 0 AND substr(v, 9, 2)::int > 0
            AND substr(v, 9, 2)::int <= CASE substr(v, 6, 2)::int
                WHEN 1 THEN 31 WHEN 3 THEN 31 WHEN 5 THEN 31 WHEN 7 THEN 31 WHEN 8 THEN 31
                WHEN 10 THEN 31 WHEN 12 THEN 31 WHEN 4 THEN 30 WHEN 6 THEN 30 WHEN 9 THEN 30
                WHEN 11 THEN 30
                WHEN 2 THEN CASE WHEN substr(v, 1, 4)::int % 4 = 0
                    AND (substr(v, 1, 4)::int % 100 <> 0 OR substr(v, 1, 4)::int % 400 = 0)
                    THEN 29 ELSE 28 END
                ELSE 0 END
    END
$$;
