-- The reports' sums, kept like the other kept tables (30_kept_sums.sql) and with the
-- same figures as the file keeps:
--
-- k_day_class: per date as stored and class ('S' income, 'Z' expenditure, by the top
--   category of the entry's category, as the entry view joins them), for the entries
--   whose member and account exist: the journal's rows;
-- k_month_member: per month, member id and class, for the entries whose account
--   exists: the member report's rows (the member is joined when read);
-- k_month_category: per month and category id, for every entry: the category
--   report's rows (the categories are joined when read).
--
-- A write of entries changes one row of each; a change of the categories, members or
-- accounts counts them again from k_day and k_month, which the row triggers of those
-- tables have brought up to date by then (statement triggers run after them).

CREATE TABLE k_day_class (
  d text, cls text,
  units bigint NOT NULL, amounts bigint NOT NULL, reals bigint NOT NULL, items bigint NOT NULL
);
CREATE UNIQUE INDEX k_day_class_key ON k_day_class (cls, d) NULLS NOT DISTINCT;

CREATE TABLE k_month_member (
  m text, uid bigint, cls text,
  units bigint NOT NULL, amounts bigint NOT NULL, reals bigint NOT NULL, items bigint NOT NULL
);
CREATE UNIQUE INDEX k_month_member_key ON k_month_member (cls, m, uid) NULLS NOT DISTINCT;

CREATE TABLE k_month_category (
  m text, cat bigint,
  units bigint NOT NULL, amounts bigint NOT NULL, reals bigint NOT NULL, items bigint NOT NULL
);
CREATE UNIQUE INDEX k_month_category_key ON k_month_category (m, cat) NULLS NOT DISTINCT;

-- The class an entry of the category counts under in the reports; NULL for neither.
CREATE FUNCTION k_report_class(category bigint) RETURNS text LANGUAGE sql STABLE AS $$
  SELECT CASE WHEN p.f_class = 'S' THEN 'S' WHEN p.f_class = 'Z' THEN 'Z' END
  FROM s_fenlei AS c JOIN s_fenlei AS p ON p.id = c.f_id WHERE c.id = category
$$;

CREATE FUNCTION k_keep_report_entry(e s_shouru, sign bigint) RETURNS void
LANGUAGE plpgsql AS $$
DECLARE
    of_class text := k_report_class(e.f_fenleiid);
    u bigint := sign * k_units(e.s_jine);
    a bigint := sign * k_given(e.s_jine);
    r bigint := sign * k_fraction(e.s_jine);
    row_id tid;
    left_over bigint;
BEGIN
    INSERT INTO k_month_category AS k (m, cat, units, amounts, reals, items)
    VALUES (substr(e.s_date, 1, 7), e.f_fenleiid, u, a, r, sign)
    ON CONFLICT (m, cat) DO UPDATE SET units = k.units + excluded.units,
        amounts = k.amounts + excluded.amounts, reals = k.reals + excluded.reals,
        items = k.items + excluded.items
    RETURNING ctid, items INTO row_id, left_over;
    IF left_over = 0 THEN
        DELETE FROM k_month_category WHERE ctid = row_id;
    END IF;

    IF of_class IS NULL OR NOT EXISTS (SELECT 1 FROM z_zhanghu WHERE id = e.s_zhanghuid) THEN
        RETURN;
    END IF;

    INSERT INTO k_month_member AS k (m, uid, cls, units, amounts, reals, items)
    VALUES (substr(e.s_date, 1, 7), e.s_userid, of_class, u, a, r, sign)
    ON CONFLICT (cls, m, uid) DO UPDATE SET units = k.units + excluded.units,
        amounts = k.amounts + excluded.amounts, reals = k.reals + excluded.reals,
        items = k.items + excluded.items
    RETURNING ctid, items INTO row_id, left_over;
    IF left_over = 0 THEN
        DELETE FROM k_month_member WHERE ctid = row_id;
    END IF;

    IF EXISTS (SELECT 1 FROM s_user WHERE id = e.s_userid) THEN
        INSERT INTO k_day_class AS k (d, cls, units, amounts, reals, items)
        VALUES (e.s_date, of_class, u, a, r, sign)
        ON CONFLICT (cls, d) DO UPDATE SET units = k.units + excluded.units,
            amounts = k.amounts + excluded.amounts, reals = k.reals + excluded.reals,
            items = k.items + excluded.items
        RETURNING ctid, items INTO row_id, left_over;
        IF left_over = 0 THEN
            DELETE FROM k_day_class WHERE ctid = row_id;
        END IF;
    END IF;
END
$$;

CREATE FUNCTION k_report_entry_changed() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    IF TG_OP IN ('UPDATE', 'DELETE') THEN
        PERFORM k_keep_report_entry(OLD, -1);
    END IF;
    IF TG_OP IN ('UPDATE', 'INSERT') THEN
        PERFORM k_keep_report_entry(NEW, 1);
    END IF;
    RETURN NULL;
END
$$;

-- The tables afresh from the day and month sums.
CREATE FUNCTION k_fill_report_sums() RETURNS void LANGUAGE sql AS $$
  DELETE FROM k_day_class;
  INSERT INTO k_day_class (d, cls, units, amounts, reals, items)
  SELECT k.d, CASE WHEN p.f_class = 'S' THEN 'S' ELSE 'Z' END, sum(k.units), sum(k.amounts),
         sum(k.reals), sum(k.items)
  FROM k_day AS k JOIN s_fenlei AS c ON c.id = k.cat JOIN s_fenlei AS p ON p.id = c.f_id
  WHERE p.f_class IN ('S', 'Z') GROUP BY 1, 2;
  DELETE FROM k_month_member;
  INSERT INTO k_month_member (m, uid, cls, units, amounts, reals, items)
  SELECT k.m, k.uid, CASE WHEN p.f_class = 'S' THEN 'S' ELSE 'Z' END, sum(k.units),
         sum(k.amounts), sum(k.reals), sum(k.items)
  FROM k_month AS k JOIN s_fenlei AS c ON c.id = k.cat JOIN s_fenlei AS p ON p.id = c.f_id
  WHERE p.f_class IN ('S', 'Z') AND k.acc IN (SELECT id FROM z_zhanghu) GROUP BY 1, 2, 3;
$$;

CREATE FUNCTION k_fill_category_months() RETURNS void LANGUAGE sql AS $$
  DELETE FROM k_month_category;
  INSERT INTO k_month_category (m, cat, units, amounts, reals, items)
  SELECT m, cat, sum(units), sum(amounts), sum(reals), sum(items) FROM k_month GROUP BY 1, 2;
$$;

CREATE FUNCTION k_report_sums_changed() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    PERFORM k_fill_report_sums();
    RETURN NULL;
END
$$;

CREATE TRIGGER k_report_entry AFTER INSERT OR DELETE
  OR UPDATE OF f_fenleiid, s_jine, s_userid, s_zhanghuid, s_date ON s_shouru
  FOR EACH ROW WHEN (k_active()) EXECUTE FUNCTION k_report_entry_changed();
-- Once per statement, after the day sums were counted again row by row.
CREATE TRIGGER k_report_category AFTER INSERT OR DELETE OR UPDATE OF id, f_id, f_class
  ON s_fenlei FOR EACH STATEMENT WHEN (k_active()) EXECUTE FUNCTION k_report_sums_changed();
CREATE TRIGGER k_report_member AFTER INSERT OR DELETE OR UPDATE OF id ON s_user
  FOR EACH STATEMENT WHEN (k_active()) EXECUTE FUNCTION k_report_sums_changed();
CREATE TRIGGER k_report_account AFTER INSERT OR DELETE OR UPDATE OF id ON z_zhanghu
  FOR EACH STATEMENT WHEN (k_active()) EXECUTE FUNCTION k_report_sums_changed();

-- A book of an older version gets them filled from what it holds.
SELECT k_fill_report_sums();
SELECT k_fill_category_months();
