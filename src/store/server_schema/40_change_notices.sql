-- Every write to a table that a page shows tells the other connections which table
-- changed (delivered when the writing transaction commits; the same table named twice
-- in one transaction arrives once). The kept and scratch tables follow from these.

CREATE FUNCTION pelora_notify_change() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    PERFORM pg_notify('pelora_changes', TG_TABLE_NAME);
    RETURN NULL;
END
$$;

DO $$
DECLARE
    shown text;
BEGIN
    FOREACH shown IN ARRAY ARRAY['s_shouru', 's_fenlei', 's_user', 'z_zhanghu', 's_jie',
        's_zhanghistory', 's_yushuan', 'notebook', 'sys_sys', 's_schedule', 's_schedule_done',
        's_import', 's_importrule']
    LOOP
        EXECUTE format('CREATE TRIGGER pelora_changes AFTER INSERT OR UPDATE OR DELETE OR '
                       'TRUNCATE ON %I FOR EACH STATEMENT EXECUTE FUNCTION '
                       'pelora_notify_change()', shown);
    END LOOP;
END
$$;
