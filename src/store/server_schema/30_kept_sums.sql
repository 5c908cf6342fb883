-- Sums kept current by triggers in the same statement as every write of entries,
-- loans, transfers, categories, members and accounts: the same tables and figures as
-- the file keeps.
--
-- k_month: per month (the date's first seven characters), category, member and
--   account as stored (NULLs kept as such): the amounts' sum in 1/10 000 yuan, how
--   many amounts were given, how many were not whole numbers, how many entries;
-- k_account: the same over the whole history per account, category and member;
-- k_day: the same per date and category, for the entries whose member and account
--   exist (the daily journal's rows);
-- k_total: per account and kind (1 income, 2 expenditure, 3 borrowed, 4 lent,
--   5 transfers in, 6 transfers out) what the full rebuild of the account totals sums.
--
-- A row whose entries are all gone goes too. While k_state.suspended is above 0 the
-- triggers keep nothing (a wipe of every entry, or a bulk copy that fills afterwards).

CREATE TABLE k_state (suspended bigint NOT NULL);
INSERT INTO k_state (suspended) VALUES (0);

CREATE TABLE k_month (
  m text, cat bigint, uid bigint, acc bigint,
  units bigint NOT NULL, amounts bigint NOT NULL, reals bigint NOT NULL, items bigint NOT NULL
);
CREATE UNIQUE INDEX k_month_key ON k_month (m, cat, uid, acc) NULLS NOT DISTINCT;

CREATE TABLE k_account (
  acc bigint, cat bigint, uid bigint,
  units bigint NOT NULL, amounts bigint NOT NULL, reals bigint NOT NULL, items bigint NOT NULL
);
CREATE UNIQUE INDEX k_account_key ON k_account (acc, cat, uid) NULLS NOT DISTINCT;

CREATE TABLE k_day (
  d text, cat bigint,
  units bigint NOT NULL, amounts bigint NOT NULL, reals bigint NOT NULL, items bigint NOT NULL
);
CREATE UNIQUE INDEX k_day_key ON k_day (d, cat) NULLS NOT DISTINCT;

CREATE TABLE k_total (
  acc bigint NOT NULL, kind bigint NOT NULL,
  units bigint NOT NULL, amounts bigint NOT NULL, items bigint NOT NULL,
  PRIMARY KEY (acc, kind)
);

-- An amount in 1/10 000 yuan (0 for none); whether it is given; whether it is not a
-- whole number.
CREATE FUNCTION k_units(x numeric) RETURNS bigint LANGUAGE sql IMMUTABLE AS
$$ SELECT COALESCE(round(x * 10000)::bigint, 0) $$;
CREATE FUNCTION k_given(x numeric) RETURNS bigint LANGUAGE sql IMMUTABLE AS
$$ SELECT CASE WHEN x IS NULL THEN 0 ELSE 1 END::bigint $$;
CREATE FUNCTION k_fraction(x numeric) RETURNS bigint LANGUAGE sql IMMUTABLE AS
$$ SELECT CASE WHEN x <> trunc(x) THEN 1 ELSE 0 END::bigint $$;

CREATE FUNCTION k_active() RETURNS boolean LANGUAGE sql STABLE AS
$$ SELECT suspended = 0 FROM k_state $$;

-- The kind an entry counts under in the account totals: by its category's top
-- category, as the entry view joins them, when its member exists; NULL elsewhere.
CREATE FUNCTION k_entry_kind(category bigint, member bigint) RETURNS bigint
LANGUAGE sql STABLE AS $$
  SELECT CASE WHEN p.f_class = 'S' THEN 1 WHEN p.f_class = 'Z' THEN 2 END::bigint
  FROM s_fenlei AS c JOIN s_fenlei AS p ON p.id = c.f_id
  WHERE c.id = category AND EXISTS (SELECT 1 FROM s_user AS u WHERE u.id = member)
$$;

CREATE FUNCTION k_loan_kind(class citext) RETURNS bigint LANGUAGE sql IMMUTABLE AS
$$ SELECT CASE WHEN class = 'S' THEN 3 WHEN class = 'Z' THEN 4 END::bigint $$;

-- What one statement changed in the entries, one line per entry taken away (sign -1)
-- or added (sign 1), with the keys of every kept table.
CREATE TYPE k_change AS (
  m text, d text, cat bigint, uid bigint, acc bigint, kind bigint, counted_daily boolean,
  units bigint, amounts bigint, reals bigint, items bigint
);

-- Adds the changes to each kept table, once per key and statement (a statement that
-- writes many entries updates each kept row once, not once per entry, which a long
-- transaction would pay for with every older version of the row); rows that no longer
-- count an entry go.
CREATE FUNCTION k_apply(changes k_change[]) RETURNS void LANGUAGE plpgsql AS $$
DECLARE
    emptied tid[];
BEGIN
    WITH up AS (
        INSERT INTO k_month AS k (m, cat, uid, acc, units, amounts, reals, items)
        SELECT m, cat, uid, acc, sum(units), sum(amounts), sum(reals), sum(items)
        FROM unnest(changes) GROUP BY m, cat, uid, acc
        HAVING sum(units) <> 0 OR sum(amounts) <> 0 OR sum(reals) <> 0 OR sum(items) <> 0
        ON CONFLICT (m, cat, uid, acc) DO UPDATE SET units = k.units + excluded.units,
            amounts = k.amounts + excluded.amounts, reals = k.reals + excluded.reals,
            items = k.items + excluded.items
        RETURNING ctid, items)
    SELECT array_agg(ctid) FILTER (WHERE items = 0) INTO emptied FROM up;
    DELETE FROM k_month WHERE ctid = ANY (emptied);

    WITH up AS (
        INSERT INTO k_account AS k (acc, cat, uid, units, amounts, reals, items)
        SELECT acc, cat, uid, sum(units), sum(amounts), sum(reals), sum(items)
        FROM unnest(changes) GROUP BY acc, cat, uid
        HAVING sum(units) <> 0 OR sum(amounts) <> 0 OR sum(reals) <> 0 OR sum(items) <> 0
        ON CONFLICT (acc, cat, uid) DO UPDATE SET units = k.units + excluded.units,
            amounts = k.amounts + excluded.amounts, reals = k.reals + excluded.reals,
            items = k.items + excluded.items
        RETURNING ctid, items)
    SELECT array_agg(ctid) FILTER (WHERE items = 0) INTO emptied FROM up;
    DELETE FROM k_account WHERE ctid = ANY (emptied);

    WITH up AS (
        INSERT INTO k_day AS k (d, cat, units, amounts, reals, items)
        SELECT d, cat, sum(units), sum(amounts), sum(reals), sum(items)
        FROM unnest(changes) WHERE counted_daily GROUP BY d, cat
        HAVING sum(units) <> 0 OR sum(amounts) <> 0 OR sum(reals) <> 0 OR sum(items) <> 0
        ON CONFLICT (d, cat) DO UPDATE SET units = k.units + excluded.units,
            amounts = k.amounts + excluded.amounts, reals = k.reals + excluded.reals,
            items = k.items + excluded.items
        RETURNING ctid, items)
    SELECT array_agg(ctid) FILTER (WHERE items = 0) INTO emptied FROM up;
    DELETE FROM k_day WHERE ctid = ANY (emptied);

    WITH up AS (
        INSERT INTO k_total AS k (acc, kind, units, amounts, items)
        SELECT acc, kind, sum(units), sum(amounts), sum(items)
        FROM unnest(changes) WHERE acc IS NOT NULL AND kind IS NOT NULL GROUP BY acc, kind
        HAVING sum(units) <> 0 OR sum(amounts) <> 0 OR sum(items) <> 0
        ON CONFLICT (acc, kind) DO UPDATE SET units = k.units + excluded.units,
            amounts = k.amounts + excluded.amounts, items = k.items + excluded.items
        RETURNING ctid, items)
    SELECT array_agg(ctid) FILTER (WHERE items = 0) INTO emptied FROM up;
    DELETE FROM k_total WHERE ctid = ANY (emptied);
END
$$;

CREATE FUNCTION k_keep_total(to_account bigint, of_kind bigint, amount numeric, sign bigint)
RETURNS void LANGUAGE plpgsql AS $$
DECLARE
    row_id tid;
    left_over bigint;
BEGIN
    IF to_account IS NULL OR of_kind IS NULL THEN
        RETURN;
    END IF;
    INSERT INTO k_total AS k (acc, kind, units, amounts, items)
    VALUES (to_account, of_kind, sign * k_units(amount), sign * k_given(amount), sign)
    ON CONFLICT (acc, kind) DO UPDATE SET units = k.units + excluded.units,
        amounts = k.amounts + excluded.amounts, items = k.items + excluded.items
    RETURNING ctid, items INTO row_id, left_over;
    IF left_over = 0 THEN
        DELETE FROM k_total WHERE ctid = row_id;
    END IF;
END
$$;

-- Once per statement, from the rows it took away and added (an update takes the old
-- rows away and adds the new ones; where that nets to nothing, nothing is written).
-- An entry counts in the account totals by its category's top category when its
-- member exists, and in the day sums when its member and account exist.
CREATE FUNCTION k_entries_added() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    PERFORM k_apply(ARRAY(
        SELECT ROW(substr(r.s_date, 1, 7), r.s_date, r.f_fenleiid, r.s_userid, r.s_zhanghuid,
                   CASE WHEN u.id IS NOT NULL THEN
                       CASE WHEN p.f_class = 'S' THEN 1 WHEN p.f_class = 'Z' THEN 2 END END,
                   u.id IS NOT NULL AND z.id IS NOT NULL,
                   k_units(r.s_jine), k_given(r.s_jine), k_fraction(r.s_jine), 1)::k_change
        FROM added AS r LEFT JOIN s_user AS u ON u.id = r.s_userid
        LEFT JOIN z_zhanghu AS z ON z.id = r.s_zhanghuid
        LEFT JOIN s_fenlei AS c ON c.id = r.f_fenleiid LEFT JOIN s_fenlei AS p ON p.id = c.f_id));
    RETURN NULL;
END
$$;

CREATE FUNCTION k_entries_removed() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    PERFORM k_apply(ARRAY(
        SELECT ROW(substr(r.s_date, 1, 7), r.s_date, r.f_fenleiid, r.s_userid, r.s_zhanghuid,
                   CASE WHEN u.id IS NOT NULL THEN
                       CASE WHEN p.f_class = 'S' THEN 1 WHEN p.f_class = 'Z' THEN 2 END END,
                   u.id IS NOT NULL AND z.id IS NOT NULL,
                   -k_units(r.s_jine), -k_given(r.s_jine), -k_fraction(r.s_jine), -1)::k_change
        FROM removed AS r LEFT JOIN s_user AS u ON u.id = r.s_userid
        LEFT JOIN z_zhanghu AS z ON z.id = r.s_zhanghuid
        LEFT JOIN s_fenlei AS c ON c.id = r.f_fenleiid LEFT JOIN s_fenlei AS p ON p.id = c.f_id));
    RETURN NULL;
END
$$;

CREATE FUNCTION k_entries_changed() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    PERFORM k_apply(ARRAY(
        SELECT ROW(substr(r.s_date, 1, 7), r.s_date, r.f_fenleiid, r.s_userid, r.s_zhanghuid,
                   CASE WHEN u.id IS NOT NULL THEN
                       CASE WHEN p.f_class = 'S' THEN 1 WHEN p.f_class = 'Z' THEN 2 END END,
                   u.id IS NOT NULL AND z.id IS NOT NULL,
                   r.sign * k_units(r.s_jine), r.sign * k_given(r.s_jine),
                   r.sign * k_fraction(r.s_jine), r.sign)::k_change
        FROM (SELECT o.*, -1 AS sign FROM removed AS o
              UNION ALL SELECT n.*, 1 AS sign FROM added AS n) AS r
        LEFT JOIN s_user AS u ON u.id = r.s_userid
        LEFT JOIN z_zhanghu AS z ON z.id = r.s_zhanghuid
        LEFT JOIN s_fenlei AS c ON c.id = r.f_fenleiid LEFT JOIN s_fenlei AS p ON p.id = c.f_id));
    RETURN NULL;
END
$$;

CREATE FUNCTION k_loan_changed() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    IF TG_OP IN ('UPDATE', 'DELETE') THEN
        PERFORM k_keep_total(OLD.z_id, k_loan_kind(OLD.j_class), OLD.j_yuMoney, -1);
    END IF;
    IF TG_OP IN ('UPDATE', 'INSERT') THEN
        PERFORM k_keep_total(NEW.z_id, k_loan_kind(NEW.j_class), NEW.j_yuMoney, 1);
    END IF;
    RETURN NULL;
END
$$;

CREATE FUNCTION k_transfer_changed() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    IF TG_OP IN ('UPDATE', 'DELETE') THEN
        PERFORM k_keep_total(OLD.zh2, 5, OLD.zXmoney, -1);
        PERFORM k_keep_total(OLD.zh1, 6, OLD.zXmoney, -1);
    END IF;
    IF TG_OP IN ('UPDATE', 'INSERT') THEN
        PERFORM k_keep_total(NEW.zh2, 5, NEW.zXmoney, 1);
        PERFORM k_keep_total(NEW.zh1, 6, NEW.zXmoney, 1);
    END IF;
    RETURN NULL;
END
$$;

-- Income and expenditure per account again from k_account: after a change of the
-- categories or members, which decide where (and whether) an entry counts.
CREATE FUNCTION k_recount_entry_kinds() RETURNS void LANGUAGE sql AS $$
  DELETE FROM k_total WHERE kind IN (1, 2);
  INSERT INTO k_total (acc, kind, units, amounts, items)
  SELECT a.acc, CASE WHEN p.f_class = 'S' THEN 1 ELSE 2 END AS kind, sum(a.units),
         sum(a.amounts), sum(a.items)
  FROM k_account AS a JOIN s_fenlei AS c ON c.id = a.cat JOIN s_fenlei AS p ON p.id = c.f_id
  WHERE a.acc IS NOT NULL AND p.f_class IN ('S', 'Z') AND a.uid IN (SELECT id FROM s_user)
  GROUP BY a.acc, 2;
$$;

CREATE FUNCTION k_kinds_changed() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    PERFORM k_recount_entry_kinds();
    RETURN NULL;
END
$$;

-- The day sums again, after a member or an account that entries name came or went.
CREATE FUNCTION k_refill_days() RETURNS void LANGUAGE sql AS $$
  DELETE FROM k_day;
  INSERT INTO k_day (d, cat, units, amounts, reals, items)
  SELECT s_date, f_fenleiid, sum(k_units(s_jine)), sum(k_given(s_jine)),
         sum(k_fraction(s_jine)), count(*)
  FROM s_shouru
  WHERE s_userid IN (SELECT id FROM s_user) AND s_zhanghuid IN (SELECT id FROM z_zhanghu)
  GROUP BY s_date, f_fenleiid;
$$;

-- Whether an entry names the member (TG_ARGV[0] 'member') or account a row stands for.
CREATE FUNCTION k_named(what text, row_id bigint) RETURNS boolean LANGUAGE sql STABLE AS $$
  SELECT CASE WHEN what = 'member' THEN EXISTS (SELECT 1 FROM s_shouru WHERE s_userid = row_id)
              ELSE EXISTS (SELECT 1 FROM s_shouru WHERE s_zhanghuid = row_id) END
$$;

CREATE FUNCTION k_named_changed() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    IF (TG_OP IN ('UPDATE', 'DELETE') AND k_named(TG_ARGV[0], OLD.id))
       OR (TG_OP IN ('UPDATE', 'INSERT') AND k_named(TG_ARGV[0], NEW.id)) THEN
        PERFORM k_refill_days();
    END IF;
    RETURN NULL;
END
$$;

CREATE TRIGGER k_entry_insert AFTER INSERT ON s_shouru REFERENCING NEW TABLE AS added
  FOR EACH STATEMENT WHEN (k_active()) EXECUTE FUNCTION k_entries_added();
CREATE TRIGGER k_entry_delete AFTER DELETE ON s_shouru REFERENCING OLD TABLE AS removed
  FOR EACH STATEMENT WHEN (k_active()) EXECUTE FUNCTION k_entries_removed();
CREATE TRIGGER k_entry_update AFTER UPDATE ON s_shouru
  REFERENCING OLD TABLE AS removed NEW TABLE AS added
  FOR EACH STATEMENT WHEN (k_active()) EXECUTE FUNCTION k_entries_changed();
CREATE TRIGGER k_loan AFTER INSERT OR DELETE OR UPDATE OF j_class, z_id, j_yuMoney ON s_jie
  FOR EACH ROW WHEN (k_active()) EXECUTE FUNCTION k_loan_changed();
CREATE TRIGGER k_transfer AFTER INSERT OR DELETE OR UPDATE OF zh1, zh2, zXmoney
  ON s_zhanghistory FOR EACH ROW WHEN (k_active()) EXECUTE FUNCTION k_transfer_changed();
-- Once per statement: the recount reads the categories and members as they end up.
CREATE TRIGGER k_category AFTER INSERT OR DELETE OR UPDATE OF id, f_id, f_class ON s_fenlei
  FOR EACH STATEMENT WHEN (k_active()) EXECUTE FUNCTION k_kinds_changed();
CREATE TRIGGER k_member AFTER INSERT OR DELETE OR UPDATE OF id ON s_user
  FOR EACH STATEMENT WHEN (k_active()) EXECUTE FUNCTION k_kinds_changed();
CREATE TRIGGER k_day_member AFTER INSERT OR DELETE OR UPDATE OF id ON s_user
  FOR EACH ROW WHEN (k_active()) EXECUTE FUNCTION k_named_changed('member');
CREATE TRIGGER k_day_account AFTER INSERT OR DELETE OR UPDATE OF id ON z_zhanghu
  FOR EACH ROW WHEN (k_active()) EXECUTE FUNCTION k_named_changed('account');

-- Fills the kept tables afresh from every row (a new book's copy, or the repair of a
-- book whose kept sums went wrong).
CREATE FUNCTION k_fill() RETURNS void LANGUAGE sql AS $$
  DELETE FROM k_month;
  DELETE FROM k_account;
  DELETE FROM k_total;
  INSERT INTO k_month (m, cat, uid, acc, units, amounts, reals, items)
  SELECT substr(s_date, 1, 7), f_fenleiid, s_userid, s_zhanghuid, sum(k_units(s_jine)),
         sum(k_given(s_jine)), sum(k_fraction(s_jine)), count(*)
  FROM s_shouru GROUP BY 1, f_fenleiid, s_userid, s_zhanghuid;
  INSERT INTO k_account (acc, cat, uid, units, amounts, reals, items)
  SELECT acc, cat, uid, sum(units), sum(amounts), sum(reals), sum(items)
  FROM k_month GROUP BY acc, cat, uid;
  INSERT INTO k_total (acc, kind, units, amounts, items)
  SELECT acc, kind, sum(k_units(amount)), sum(k_given(amount)), count(*)
  FROM (SELECT z_id AS acc, k_loan_kind(j_class) AS kind, j_yuMoney AS amount FROM s_jie
        UNION ALL SELECT zh2, 5, zXmoney FROM s_zhanghistory
        UNION ALL SELECT zh1, 6, zXmoney FROM s_zhanghistory) AS r
  WHERE acc IS NOT NULL AND kind IS NOT NULL GROUP BY acc, kind;
  SELECT k_recount_entry_kinds();
  SELECT k_refill_days();
$$;

-- A kept figure as the full rebuild stores it: 0 without rows, NULL when no amount
-- was given, else the exact sum.
CREATE FUNCTION k_figure(account bigint, of_kind bigint) RETURNS numeric
LANGUAGE sql STABLE AS $$
  SELECT CASE WHEN count(*) = 0 OR max(t.items) = 0 THEN 0
              WHEN max(t.amounts) = 0 THEN NULL
              ELSE max(t.units) / 10000.0 END
  FROM k_total AS t WHERE t.acc = account AND t.kind = of_kind
$$;

-- z_zhanghu's totals and balances from the kept tables.
CREATE FUNCTION k_refresh_accounts() RETURNS void LANGUAGE sql AS $$
  UPDATE z_zhanghu SET z_shouru = k_figure(id, 1), z_zhichu = k_figure(id, 2),
         z_jieru = k_figure(id, 3), z_jiechu = k_figure(id, 4), z_zhuanru = k_figure(id, 5),
         z_zhuanchu = k_figure(id, 6);
  UPDATE z_zhanghu SET z_yue = z_qcje + z_shouru + z_jieru + z_zhuanru - z_zhichu - z_jiechu
         - z_zhuanchu;
$$;

-- Fresh groupings of the rows, in the kept tables' columns.
CREATE VIEW k_fresh_month AS
  SELECT substr(s_date, 1, 7)::text AS m, f_fenleiid AS cat, s_userid AS uid,
         s_zhanghuid AS acc, sum(k_units(s_jine))::bigint AS units,
         sum(k_given(s_jine))::bigint AS amounts, sum(k_fraction(s_jine))::bigint AS reals,
         count(*) AS items
  FROM s_shouru GROUP BY 1, f_fenleiid, s_userid, s_zhanghuid;
CREATE VIEW k_fresh_account AS
  SELECT s_zhanghuid AS acc, f_fenleiid AS cat, s_userid AS uid,
         sum(k_units(s_jine))::bigint AS units, sum(k_given(s_jine))::bigint AS amounts,
         sum(k_fraction(s_jine))::bigint AS reals, count(*) AS items
  FROM s_shouru GROUP BY s_zhanghuid, f_fenleiid, s_userid;
CREATE VIEW k_fresh_day AS
  SELECT s_date::text AS d, f_fenleiid AS cat, sum(k_units(s_jine))::bigint AS units,
         sum(k_given(s_jine))::bigint AS amounts, sum(k_fraction(s_jine))::bigint AS reals,
         count(*) AS items
  FROM s_shouru
  WHERE s_userid IN (SELECT id FROM s_user) AND s_zhanghuid IN (SELECT id FROM z_zhanghu)
  GROUP BY s_date, f_fenleiid;
CREATE VIEW k_fresh_total AS
  SELECT acc, kind, sum(k_units(amount))::bigint AS units,
         sum(k_given(amount))::bigint AS amounts, count(*) AS items
  FROM (SELECT s_zhanghuid AS acc, k_entry_kind(f_fenleiid, s_userid) AS kind,
               s_jine AS amount FROM s_shouru
        UNION ALL SELECT z_id, k_loan_kind(j_class), j_yuMoney FROM s_jie
        UNION ALL SELECT zh2, 5, zXmoney FROM s_zhanghistory
        UNION ALL SELECT zh1, 6, zXmoney FROM s_zhanghistory) AS r
  WHERE acc IS NOT NULL AND kind IS NOT NULL GROUP BY acc, kind;

-- The kept tables against a fresh grouping of the rows: one line per difference,
-- none when they agree. Changes nothing.
CREATE FUNCTION k_differences() RETURNS SETOF text LANGUAGE sql STABLE AS $$
  SELECT 'kept month sum not in the entries: ' || r::text FROM
    (SELECT m, cat, uid, acc, units, amounts, reals, items FROM k_month WHERE items <> 0
     EXCEPT SELECT * FROM k_fresh_month) AS r
  UNION ALL SELECT 'month sum of the entries not kept: ' || r::text FROM
    (SELECT * FROM k_fresh_month EXCEPT
     SELECT m, cat, uid, acc, units, amounts, reals, items FROM k_month WHERE items <> 0) AS r
  UNION ALL SELECT 'kept account sum not in the entries: ' || r::text FROM
    (SELECT acc, cat, uid, units, amounts, reals, items FROM k_account WHERE items <> 0
     EXCEPT SELECT * FROM k_fresh_account) AS r
  UNION ALL SELECT 'account sum of the entries not kept: ' || r::text FROM
    (SELECT * FROM k_fresh_account EXCEPT
     SELECT acc, cat, uid, units, amounts, reals, items FROM k_account WHERE items <> 0) AS r
  UNION ALL SELECT 'kept total not in the rows: ' || r::text FROM
    (SELECT acc, kind, units, amounts, items FROM k_total WHERE items <> 0
     EXCEPT SELECT * FROM k_fresh_total) AS r
  UNION ALL SELECT 'total of the rows not kept: ' || r::text FROM
    (SELECT * FROM k_fresh_total EXCEPT
     SELECT acc, kind, units, amounts, items FROM k_total WHERE items <> 0) AS r
  UNION ALL SELECT 'kept day sum not in the entries: ' || r::text FROM
    (SELECT d, cat, units, amounts, reals, items FROM k_day WHERE items <> 0
     EXCEPT SELECT * FROM k_fresh_day) AS r
  UNION ALL SELECT 'day sum of the entries not kept: ' || r::text FROM
    (SELECT * FROM k_fresh_day EXCEPT
     SELECT d, cat, units, amounts, reals, items FROM k_day WHERE items <> 0) AS r
$$;
