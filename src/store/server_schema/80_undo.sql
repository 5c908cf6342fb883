-- The undo log of a server book: what this program's own session changed, step by step.
--
-- Triggers on the logged tables copy the image of every row a statement inserts,
-- updates or deletes into the session's temporary pg_temp.pelora_undo_changes, but
-- only while the session has a step open (the setting pelora.undo_step holds its
-- number). Every other session (other members, psql, a copy) finds no step and
-- logs nothing. The temporary tables are made by pelora_undo_open_log() on the
-- program's own session; they go with it.
--
-- A row is known by its primary key (a table without one by its whole image); images
-- are jsonb of the whole row. Columns that the kept sums write (the account totals)
-- are never compared or written back: they follow the rows through their own
-- triggers.

-- The columns of a logged table that the kept sums write.
CREATE FUNCTION pelora_undo_kept_columns(tbl text) RETURNS text[]
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE WHEN tbl = 'z_zhanghu'
        THEN ARRAY['z_shouru', 'z_zhichu', 'z_jieru', 'z_jiechu', 'z_zhuanru', 'z_zhuanchu',
                   'z_yue']
        ELSE '{}'::text[] END
$$;

-- The primary key columns of a table, in key order; none for a table without one.
CREATE FUNCTION pelora_undo_key_columns(tbl regclass) RETURNS text[]
LANGUAGE sql STABLE AS $$
    SELECT coalesce(array_agg(a.attname::text ORDER BY k.ord), '{}'::text[])
    FROM pg_index AS i
    CROSS JOIN LATERAL unnest(i.indkey::int2[]) WITH ORDINALITY AS k(attnum, ord)
    JOIN pg_attribute AS a ON a.attrelid = i.indrelid AND a.attnum = k.attnum
    WHERE i.indrelid = tbl AND i.indisprimary
$$;

-- What tells a row apart: its key's values, or the whole image.
CREATE FUNCTION pelora_undo_key(image jsonb, keys text[]) RETURNS jsonb
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE
        WHEN image IS NULL THEN NULL
        WHEN cardinality(keys) = 0 THEN image
        WHEN cardinality(keys) = 1 THEN image -> keys[1]
        ELSE (SELECT jsonb_agg(image -> c ORDER BY o) FROM unnest(keys) WITH ORDINALITY AS u(c, o))
    END
$$;

-- Sets up the log on the calling session (once; again after a reconnect).
CREATE FUNCTION pelora_undo_open_log() RETURNS void LANGUAGE plpgsql AS $$
BEGIN
    IF to_regclass('pg_temp.pelora_undo_changes') IS NOT NULL THEN
        RETURN;
    END IF;
    CREATE TEMP SEQUENCE IF NOT EXISTS pelora_undo_step_ids;
    CREATE TEMP TABLE IF NOT EXISTS pelora_undo_steps (
        id bigint PRIMARY KEY, page text NOT NULL, label text,
        undone integer NOT NULL DEFAULT 0);
    CREATE TEMP TABLE pelora_undo_changes (
        seq bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY, step bigint NOT NULL,
        tbl text NOT NULL, k jsonb, old_image jsonb, new_image jsonb);
    CREATE INDEX pelora_undo_changes_step ON pg_temp.pelora_undo_changes (step);
    -- The rows of the step being taken back or made again.
    CREATE TEMP TABLE IF NOT EXISTS pelora_undo_rows (
        tbl text, k jsonb, ki jsonb, current jsonb, target jsonb, ord bigint, kind "char",
        run integer);
END
$$;

-- The logging trigger: TG_ARGV[0] the table's key columns, TG_ARGV[1] its kept columns.
CREATE FUNCTION pelora_undo_log() RETURNS trigger LANGUAGE plpgsql AS $$
DECLARE
    open_step bigint := nullif(current_setting('pelora.undo_step', true), '')::bigint;
    keys text[];
    kept text[];
BEGIN
    IF open_step IS NULL THEN
        RETURN NULL;
    END IF;
    keys := TG_ARGV[0]::text[];
    kept := TG_ARGV[1]::text[];
    IF TG_OP = 'INSERT' THEN
        INSERT INTO pg_temp.pelora_undo_changes (step, tbl, k, old_image, new_image)
        SELECT open_step, TG_TABLE_NAME, pelora_undo_key(r.i, keys), NULL, r.i
        FROM (SELECT to_jsonb(n) AS i FROM pelora_undo_new AS n) AS r;
    ELSIF TG_OP = 'DELETE' THEN
        INSERT INTO pg_temp.pelora_undo_changes (step, tbl, k, old_image, new_image)
        SELECT open_step, TG_TABLE_NAME, pelora_undo_key(r.i, keys), r.i, NULL
        FROM (SELECT to_jsonb(o) AS i FROM pelora_undo_old AS o) AS r;
    ELSE
        -- Old and new rows pair by key; a changed key is one row gone and another made.
        -- Every row the statement updated counts, as on the file, but for a table with
        -- kept columns only a change of another column does (the kept sums write those).
        INSERT INTO pg_temp.pelora_undo_changes (step, tbl, k, old_image, new_image)
        SELECT open_step, TG_TABLE_NAME, coalesce(o.k, n.k), o.i, n.i
        FROM (SELECT pelora_undo_key(to_jsonb(r), keys) AS k, to_jsonb(r) AS i
              FROM pelora_undo_old AS r) AS o
        FULL JOIN (SELECT pelora_undo_key(to_jsonb(r), keys) AS k, to_jsonb(r) AS i
                   FROM pelora_undo_new AS r) AS n ON n.k = o.k
        WHERE o.i IS NULL OR n.i IS NULL OR cardinality(kept) = 0 OR (o.i - kept) <> (n.i - kept);
    END IF;
    RETURN NULL;
END
$$;

-- Writes the rows of pelora_undo_rows, run by run in `ord` order (a run: neighbouring
-- rows of one table and kind). Kinds: I insert, D delete, U update (each row must
-- still hold `current`, else SQLSTATE PLU01: another session wrote it meanwhile), S
-- settle (the row is made to hold `target`, whatever it holds now; a NULL target
-- deletes it), - nothing.
CREATE FUNCTION pelora_undo_write() RETURNS void LANGUAGE plpgsql AS $$
DECLARE
    r record;
    keys text[];
    kept text[];
    match text;
    sets text;
    vals text;
    done bigint;
BEGIN
    UPDATE pg_temp.pelora_undo_rows AS u SET run = n.run
    FROM (SELECT c, sum(CASE WHEN (tbl, kind) IS NOT DISTINCT FROM (before_tbl, before_kind)
                             THEN 0 ELSE 1 END) OVER (ORDER BY ord) AS run
          FROM (SELECT ctid AS c, tbl, kind, ord, lag(tbl) OVER w AS before_tbl,
                       lag(kind) OVER w AS before_kind
                FROM pg_temp.pelora_undo_rows WINDOW w AS (ORDER BY ord)) AS l) AS n
    WHERE u.ctid = n.c;
    FOR r IN SELECT run, min(tbl) AS tbl, min(kind) AS kind, count(*) AS size
             FROM pg_temp.pelora_undo_rows WHERE kind <> '-' GROUP BY run ORDER BY run LOOP
        keys := pelora_undo_key_columns(r.tbl::regclass);
        kept := pelora_undo_kept_columns(r.tbl);
        IF cardinality(keys) = 0 THEN
            match := 'to_jsonb(x) = r.k';
        ELSE
            SELECT string_agg(format('x.%1$I = (jsonb_populate_record(NULL::%2$I, r.ki)).%1$I',
                                     c, r.tbl), ' AND ')
            INTO match FROM unnest(keys) AS c;
        END IF;
        -- The columns an update writes: all but the key and the kept ones.
        SELECT string_agg(format('%I', a.attname), ', ' ORDER BY a.attnum),
               string_agg(format('p.%I', a.attname), ', ' ORDER BY a.attnum)
        INTO sets, vals
        FROM pg_attribute AS a
        WHERE a.attrelid = r.tbl::regclass AND a.attnum > 0 AND NOT a.attisdropped
            AND a.attname::text <> ALL (keys) AND a.attname::text <> ALL (kept);
        IF cardinality(keys) = 0 THEN
            sets := NULL; -- a row without a key is only ever made or taken away
        END IF;
        done := r.size;
        IF r.kind IN ('D', 'S') THEN
            EXECUTE format('DELETE FROM %I AS x USING pg_temp.pelora_undo_rows AS r '
                           'WHERE r.run = $1 AND %s AND %s', r.tbl, match,
                           CASE WHEN r.kind = 'D' THEN '(to_jsonb(x) - $2) = (r.current - $2)'
                                ELSE 'r.target IS NULL' END)
            USING r.run, kept;
            GET DIAGNOSTICS done = ROW_COUNT;
        END IF;
        IF r.kind IN ('U', 'S') AND sets IS NOT NULL THEN
            EXECUTE format('UPDATE %1$I AS x SET (%2$s) = ROW(%3$s) '
                           'FROM pg_temp.pelora_undo_rows AS r '
                           'CROSS JOIN LATERAL jsonb_populate_record(NULL::%1$I, r.target) AS p '
                           'WHERE r.run = $1 AND r.target IS NOT NULL AND %4$s AND %5$s',
                           r.tbl, sets, vals, match,
                           CASE WHEN r.kind = 'U' THEN '(to_jsonb(x) - $2) = (r.current - $2)'
                                ELSE '(to_jsonb(x) - $2) <> (r.target - $2)' END)
            USING r.run, kept;
            GET DIAGNOSTICS done = ROW_COUNT;
        END IF;
        IF r.kind IN ('I', 'S') THEN
            EXECUTE format('INSERT INTO %1$I SELECT p.* FROM pg_temp.pelora_undo_rows AS r '
                           'CROSS JOIN LATERAL jsonb_populate_record(NULL::%1$I, r.target) AS p '
                           'WHERE r.run = $1 AND r.target IS NOT NULL AND NOT EXISTS '
                           '(SELECT 1 FROM %1$I AS x WHERE %2$s)', r.tbl, match)
            USING r.run;
            GET DIAGNOSTICS done = ROW_COUNT;
        END IF;
        IF r.kind <> 'S' AND done <> r.size THEN
            RAISE EXCEPTION 'a row changed meanwhile' USING ERRCODE = 'PLU01';
        END IF;
    END LOOP;
END
$$;

-- Takes step `taken` back (or makes it again): true when done, false when a row it
-- touched no longer holds what the step left (found), so that nothing is written.
-- Runs in the caller's transaction.
CREATE FUNCTION pelora_undo_replay(taken bigint, back boolean) RETURNS boolean
LANGUAGE plpgsql AS $$
DECLARE
    replay bigint := nextval('pg_temp.pelora_undo_step_ids');
    t text;
    keys text[];
    kept text[];
    match text;
    differ bigint;
BEGIN
    -- Each row the step touched: what the step found and what it left.
    DELETE FROM pg_temp.pelora_undo_rows;
    INSERT INTO pg_temp.pelora_undo_rows (tbl, k, current, target, ord)
    SELECT c.tbl, c.k,
           CASE WHEN back THEN (array_agg(c.new_image ORDER BY c.seq DESC))[1]
                ELSE (array_agg(c.old_image ORDER BY c.seq))[1] END,
           CASE WHEN back THEN (array_agg(c.old_image ORDER BY c.seq))[1]
                ELSE (array_agg(c.new_image ORDER BY c.seq DESC))[1] END,
           CASE WHEN back THEN -max(c.seq) ELSE max(c.seq) END
    FROM pg_temp.pelora_undo_changes AS c WHERE c.step = taken
    GROUP BY c.tbl, c.k;
    UPDATE pg_temp.pelora_undo_rows SET ki = coalesce(current, target),
        kind = CASE WHEN current IS NULL AND target IS NULL THEN '-'
                    WHEN target IS NULL THEN 'D' WHEN current IS NULL THEN 'I'
                    WHEN (current - pelora_undo_kept_columns(tbl))
                         = (target - pelora_undo_kept_columns(tbl)) THEN '-'
                    ELSE 'U' END;
    ANALYZE pg_temp.pelora_undo_rows; -- a step of many rows is joined, not looked up row by row

    -- Every row must hold what the step left (found, for a redo): a change by another
    -- member since is never overwritten.
    FOR t IN SELECT DISTINCT tbl FROM pg_temp.pelora_undo_rows LOOP
        keys := pelora_undo_key_columns(t::regclass);
        kept := pelora_undo_kept_columns(t);
        IF cardinality(keys) = 0 THEN
            match := 'to_jsonb(x) = r.k';
        ELSE
            SELECT string_agg(format('x.%1$I = (jsonb_populate_record(NULL::%2$I, r.ki)).%1$I',
                                     c, t), ' AND ')
            INTO match FROM unnest(keys) AS c;
        END IF;
        EXECUTE format('SELECT count(*) FROM pg_temp.pelora_undo_rows AS r WHERE r.tbl = $1 '
                       'AND (SELECT to_jsonb(x) - $2 FROM %I AS x WHERE %s LIMIT 1) '
                       'IS DISTINCT FROM (r.current - $2)', t, match)
        INTO differ USING t, kept;
        IF differ > 0 THEN
            RETURN false;
        END IF;
    END LOOP;

    BEGIN
        -- Other triggers (the trash, the kept sums) act on what is written here as on
        -- any change: it is logged under a step of its own, and what they did to
        -- other rows of the logged tables is put back afterwards.
        PERFORM set_config('pelora.undo_step', replay::text, true);
        PERFORM pelora_undo_write();
        PERFORM set_config('pelora.undo_step', '', true);
    EXCEPTION WHEN SQLSTATE 'PLU01' THEN
        RETURN false;
    END;

    -- Each row written logged one change: when nothing else was logged, no trigger
    -- touched the logged tables and the rows stand as they are to be.
    IF (SELECT count(*) FROM pg_temp.pelora_undo_changes AS c WHERE c.step = replay)
       = (SELECT count(*) FROM pg_temp.pelora_undo_rows WHERE kind <> '-') THEN
        DELETE FROM pg_temp.pelora_undo_changes AS c WHERE c.step = replay;
        DELETE FROM pg_temp.pelora_undo_rows;
        RETURN true;
    END IF;

    -- The step's own rows as they are to be, then the others as they were.
    UPDATE pg_temp.pelora_undo_rows SET kind = 'S';
    PERFORM pelora_undo_write();
    WITH side AS (
        SELECT c.tbl, c.k, (array_agg(c.old_image ORDER BY c.seq))[1] AS target,
               (array_agg(c.new_image ORDER BY c.seq DESC))[1] AS last, -max(c.seq) AS ord
        FROM pg_temp.pelora_undo_changes AS c
        WHERE c.step = replay AND NOT EXISTS (
            SELECT 1 FROM pg_temp.pelora_undo_rows AS own WHERE own.tbl = c.tbl AND own.k = c.k)
        GROUP BY c.tbl, c.k),
    own AS (DELETE FROM pg_temp.pelora_undo_rows)
    INSERT INTO pg_temp.pelora_undo_rows (tbl, k, ki, current, target, ord, kind)
    SELECT tbl, k, coalesce(target, last), NULL, target, ord, 'S' FROM side;
    PERFORM pelora_undo_write();
    DELETE FROM pg_temp.pelora_undo_changes WHERE step = replay;
    DELETE FROM pg_temp.pelora_undo_rows;
    RETURN true;
END
$$;

-- The tables whose rows a step takes back: those the pages write, and the trash.
DO $$
DECLARE
    logged text;
    keys text[];
    kept text[];
BEGIN
    FOREACH logged IN ARRAY ARRAY['s_shouru', 's_fenlei', 's_user', 'z_zhanghu', 's_jie',
        's_zhanghistory', 's_yushuan', 'notebook', 's_schedule', 's_schedule_done',
        'trash_batch', 'trash_s_user', 'trash_s_fenlei', 'trash_s_yushuan', 'trash_s_shouru',
        'trash_s_zhanghistory', 'trash_s_jie', 'trash_notebook']
    LOOP
        keys := pelora_undo_key_columns(logged::regclass);
        kept := pelora_undo_kept_columns(logged);
        EXECUTE format('CREATE TRIGGER pelora_undo_insert AFTER INSERT ON %I REFERENCING NEW '
                       'TABLE AS pelora_undo_new FOR EACH STATEMENT EXECUTE FUNCTION '
                       'pelora_undo_log(%L, %L)', logged, keys, kept);
        EXECUTE format('CREATE TRIGGER pelora_undo_update AFTER UPDATE ON %I REFERENCING OLD '
                       'TABLE AS pelora_undo_old NEW TABLE AS pelora_undo_new FOR EACH '
                       'STATEMENT EXECUTE FUNCTION pelora_undo_log(%L, %L)', logged, keys, kept);
        EXECUTE format('CREATE TRIGGER pelora_undo_delete AFTER DELETE ON %I REFERENCING OLD '
                       'TABLE AS pelora_undo_old FOR EACH STATEMENT EXECUTE FUNCTION '
                       'pelora_undo_log(%L, %L)', logged, keys, kept);
    END LOOP;
END
$$;
