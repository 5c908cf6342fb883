-- Functions that the program's translated statements call on the server.

-- format(value, pattern) for the patterns the translator does not turn into substr():
-- yyyy, yy, mm and dd (in either letter case) over an ISO date text; any other value
-- comes back as its text.
CREATE FUNCTION jet_format(v text, pattern text) RETURNS text
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE
        WHEN v IS NULL THEN NULL
        WHEN pattern IS NULL OR v !~ '^[0-9]{4}-[0-9]{2}-[0-9]{2}' THEN v
        ELSE replace(replace(replace(replace(
                 regexp_replace(regexp_replace(regexp_replace(regexp_replace(pattern,
                     'yyyy', chr(1), 'gi'), 'yy', chr(2), 'gi'), 'mm', chr(3), 'gi'),
                     'dd', chr(4), 'gi'),
                 chr(1), substr(v, 1, 4)), chr(2), substr(v, 3, 2)),
                 chr(3), substr(v, 6, 2)), chr(4), substr(v, 9, 2))
    END
$$;

CREATE FUNCTION jet_format(v numeric, pattern text) RETURNS text
LANGUAGE sql IMMUTABLE AS $$ SELECT v::text $$;

CREATE FUNCTION jet_format(v text) RETURNS text
LANGUAGE sql IMMUTABLE AS $$ SELECT v $$;
