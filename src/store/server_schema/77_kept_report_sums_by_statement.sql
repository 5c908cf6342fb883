-- The reports' sums of entries (60_kept_days.sql) kept once per statement, as the other
-- kept tables are: a row trigger upserted the same key once per entry, and each upsert
-- in a long transaction walks every older version of the row, so a write of many
-- entries took time that grew with the square of their number.
--
-- The figures are the row trigger's: an entry counts in k_month_category always; in
-- k_month_member when its account exists and its category's top category is of a
-- class; in k_day_class when its member exists too. Class, member and account are read
-- as they stand when the statement ends, as the row trigger (queued to then) read them.

DROP TRIGGER IF EXISTS k_report_entry ON s_shouru;
DROP FUNCTION IF EXISTS k_report_entry_changed();
DROP FUNCTION IF EXISTS k_keep_report_entry(s_shouru, bigint);

-- One line per entry taken away (sign -1) or added (sign 1), with its keys: cls is NULL
-- where the entry counts in the category months only.
CREATE TYPE k_report_change AS (
  m text, d text, cat bigint, uid bigint, cls text, counted_daily boolean,
  units bigint, amounts bigint, reals bigint, items bigint
);

-- Adds the changes to each table once per key; rows that no longer count an entry go.
CREATE FUNCTION k_apply_report(changes k_report_change[]) RETURNS void LANGUAGE plpgsql AS $$
DECLARE
    emptied tid[];
BEGIN
    WITH up AS (
        INSERT INTO k_month_category AS k (m, cat, units, amounts, reals, items)
        SELECT m, cat, sum(units), sum(amounts), sum(reals), sum(items)
        FROM unnest(changes) GROUP BY m, cat
        HAVING sum(units) <> 0 OR sum(amounts) <> 0 OR sum(reals) <> 0 OR sum(items) <> 0
        ON CONFLICT (m, cat) DO UPDATE SET units = k.units + excluded.units,
            amounts = k.amounts + excluded.amounts, reals = k.reals + excluded.reals,
            items = k.items + excluded.items
        RETURNING ctid, items)
    SELECT array_agg(ctid) FILTER (WHERE items = 0) INTO emptied FROM up;
    DELETE FROM k_month_category WHERE ctid = ANY (emptied);

    WITH up AS (
        INSERT INTO k_month_member AS k (m, uid, cls, units, amounts, reals, items)
        SELECT m, uid, cls, sum(units), sum(amounts), sum(reals), sum(items)
        FROM unnest(changes) WHERE cls IS NOT NULL GROUP BY m, uid, cls
        HAVING sum(units) <> 0 OR sum(amounts) <> 0 OR sum(reals) <> 0 OR sum(items) <> 0
        ON CONFLICT (cls, m, uid) DO UPDATE SET units = k.units + excluded.units,
            amounts = k.amounts + excluded.amounts, reals = k.reals + excluded.reals,
            items = k.items + excluded.items
        RETURNING ctid, items)
    SELECT array_agg(ctid) FILTER (WHERE items = 0) INTO emptied FROM up;
    DELETE FROM k_month_member WHERE ctid = ANY (emptied);

    WITH up AS (
        INSERT INTO k_day_class AS k (d, cls, units, amounts, reals, items)
        SELECT d, cls, sum(units), sum(amounts), sum(reals), sum(items)
        FROM unnest(changes) WHERE cls IS NOT NULL AND counted_daily GROUP BY d, cls
        HAVING sum(units) <> 0 OR sum(amounts) <> 0 OR sum(reals) <> 0 OR sum(items) <> 0
        ON CONFLICT (cls, d) DO UPDATE SET units = k.units + excluded.units,
            amounts = k.amounts + excluded.amounts, reals = k.reals + excluded.reals,
            items = k.items + excluded.items
        RETURNING ctid, items)
    SELECT array_agg(ctid) FILTER (WHERE items = 0) INTO emptied FROM up;
    DELETE FROM k_day_class WHERE ctid = ANY (emptied);
END
$$;

-- The transition tables are seen by the trigger function only, so each one hands its
-- rows on as changes. The class is kept only where the account exists.
CREATE FUNCTION k_report_entries_added() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    PERFORM k_apply_report(ARRAY(
        SELECT ROW(substr(r.s_date, 1, 7), r.s_date, r.f_fenleiid, r.s_userid,
                   CASE WHEN z.id IS NOT NULL THEN
                       CASE WHEN p.f_class = 'S' THEN 'S' WHEN p.f_class = 'Z' THEN 'Z' END END,
                   u.id IS NOT NULL,
                   k_units(r.s_jine), k_given(r.s_jine), k_fraction(r.s_jine), 1)::k_report_change
        FROM added AS r LEFT JOIN s_user AS u ON u.id = r.s_userid
        LEFT JOIN z_zhanghu AS z ON z.id = r.s_zhanghuid
        LEFT JOIN s_fenlei AS c ON c.id = r.f_fenleiid LEFT JOIN s_fenlei AS p ON p.id = c.f_id));
    RETURN NULL;
END
$$;

CREATE FUNCTION k_report_entries_removed() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    PERFORM k_apply_report(ARRAY(
        SELECT ROW(substr(r.s_date, 1, 7), r.s_date, r.f_fenleiid, r.s_userid,
                   CASE WHEN z.id IS NOT NULL THEN
                       CASE WHEN p.f_class = 'S' THEN 'S' WHEN p.f_class = 'Z' THEN 'Z' END END,
                   u.id IS NOT NULL,
                   -k_units(r.s_jine), -k_given(r.s_jine), -k_fraction(r.s_jine),
                   -1)::k_report_change
        FROM removed AS r LEFT JOIN s_user AS u ON u.id = r.s_userid
        LEFT JOIN z_zhanghu AS z ON z.id = r.s_zhanghuid
        LEFT JOIN s_fenlei AS c ON c.id = r.f_fenleiid LEFT JOIN s_fenlei AS p ON p.id = c.f_id));
    RETURN NULL;
END
$$;

-- An update takes the old rows away and adds the new ones; where that nets to nothing
-- (a change of the note only), nothing is written.
CREATE FUNCTION k_report_entries_changed() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    PERFORM k_apply_report(ARRAY(
        SELECT ROW(substr(r.s_date, 1, 7), r.s_date, r.f_fenleiid, r.s_userid,
                   CASE WHEN z.id IS NOT NULL THEN
                       CASE WHEN p.f_class = 'S' THEN 'S' WHEN p.f_class = 'Z' THEN 'Z' END END,
                   u.id IS NOT NULL,
                   r.sign * k_units(r.s_jine), r.sign * k_given(r.s_jine),
                   r.sign * k_fraction(r.s_jine), r.sign)::k_report_change
        FROM (SELECT o.*, -1 AS sign FROM removed AS o
              UNION ALL SELECT n.*, 1 AS sign FROM added AS n) AS r
        LEFT JOIN s_user AS u ON u.id = r.s_userid
        LEFT JOIN z_zhanghu AS z ON z.id = r.s_zhanghuid
        LEFT JOIN s_fenlei AS c ON c.id = r.f_fenleiid LEFT JOIN s_fenlei AS p ON p.id = c.f_id));
    RETURN NULL;
END
$$;

CREATE TRIGGER k_report_entry_insert AFTER INSERT ON s_shouru REFERENCING NEW TABLE AS added
  FOR EACH STATEMENT WHEN (k_active()) EXECUTE FUNCTION k_report_entries_added();
CREATE TRIGGER k_report_entry_delete AFTER DELETE ON s_shouru REFERENCING OLD TABLE AS removed
  FOR EACH STATEMENT WHEN (k_active()) EXECUTE FUNCTION k_report_entries_removed();
CREATE TRIGGER k_report_entry_update AFTER UPDATE ON s_shouru
  REFERENCING OLD TABLE AS removed NEW TABLE AS added
  FOR EACH STATEMENT WHEN (k_active()) EXECUTE FUNCTION k_report_entries_changed();
