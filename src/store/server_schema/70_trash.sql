-- The trash of a server book: deleted rows kept per batch, as the file keeps them.
--
-- The tables (trash_batch, trash_<table>) are made with the book's tables. Here are
-- the triggers that fill them. They copy only for a session of this program that was
-- told to trash: it sets these session settings (see store/trash_context.cpp):
--   pelora.trash_on      '1' while its deletes go to the trash (not paused)
--   pelora.trash_member  the member named in the batch
--   pelora.trash_clock   the program's clock at the last reading (yyyy-MM-dd hh:mm:ss.zzz)
--   pelora.trash_synced  the server's clock at that reading, in seconds since the epoch
-- Every other session (another member not trashing, psql, the upload) deletes as
-- before: the triggers' WHEN test is all it pays.
--
-- The first delete of a transaction opens its batch and remembers it in the
-- transaction-local pelora.trash_batch, which ends (or is rolled back) with it.
-- Runs again safely: a new book runs it after 20_tables.sql, an older book at its
-- upgrade.

CREATE OR REPLACE FUNCTION pelora_trash_on() RETURNS boolean
LANGUAGE sql STABLE AS $$
    SELECT COALESCE(current_setting('pelora.trash_on', true), '') = '1'
$$;

-- The program's clock now: its last reading moved on by the time the server counted
-- since, to the second as the file stores it.
CREATE OR REPLACE FUNCTION pelora_trash_now() RETURNS text
LANGUAGE sql VOLATILE AS $$
    SELECT to_char(current_setting('pelora.trash_clock')::timestamp
                   + make_interval(secs => extract(epoch FROM clock_timestamp())
                                           - current_setting('pelora.trash_synced')::numeric),
                   'YYYY-MM-DD HH24:MI:SS')
$$;

-- The batch of the current transaction, opened by its first delete.
CREATE OR REPLACE FUNCTION pelora_trash_batch() RETURNS bigint
LANGUAGE plpgsql VOLATILE AS $$
DECLARE
    open text := current_setting('pelora.trash_batch', true);
    made bigint;
BEGIN
    IF open IS NOT NULL AND open <> '' THEN
        RETURN open::bigint;
    END IF;
    INSERT INTO trash_batch (t_when, t_member)
        VALUES (pelora_trash_now(), current_setting('pelora.trash_member', true))
        RETURNING id INTO made;
    PERFORM set_config('pelora.trash_batch', made::text, true);
    RETURN made;
END
$$;

-- Keeps the rows a statement deleted, once per statement (a delete of many entries
-- copies them in one insert). The columns are the trash table's own, by name.
CREATE OR REPLACE FUNCTION pelora_trash_keep() RETURNS trigger
LANGUAGE plpgsql AS $$
DECLARE
    trash text := 'trash_' || TG_TABLE_NAME;
    columns text;
BEGIN
    IF NOT EXISTS (SELECT 1 FROM pelora_trash_gone) THEN
        RETURN NULL;
    END IF;
    SELECT string_agg(quote_ident(a.attname), ', ' ORDER BY a.attnum) INTO columns
        FROM pg_catalog.pg_attribute AS a
        WHERE a.attrelid = format('%I.%I', TG_TABLE_SCHEMA, trash)::regclass
          AND a.attnum > 0 AND NOT a.attisdropped AND a.attname <> 't_batch';
    EXECUTE format('INSERT INTO %I.%I (t_batch, %s) SELECT $1, %s FROM pelora_trash_gone',
                   TG_TABLE_SCHEMA, trash, columns, columns)
        USING pelora_trash_batch();
    RETURN NULL;
END
$$;

DO $$
DECLARE
    trashed text;
BEGIN
    FOREACH trashed IN ARRAY ARRAY['s_user', 's_fenlei', 's_yushuan', 's_shouru',
        's_zhanghistory', 's_jie', 'notebook']
    LOOP
        EXECUTE format('DROP TRIGGER IF EXISTS pelora_trash ON %I', trashed);
        EXECUTE format('CREATE TRIGGER pelora_trash AFTER DELETE ON %I REFERENCING OLD TABLE '
                       'AS pelora_trash_gone FOR EACH STATEMENT WHEN (pelora_trash_on()) '
                       'EXECUTE FUNCTION pelora_trash_keep()', trashed);
    END LOOP;
END
$$;
