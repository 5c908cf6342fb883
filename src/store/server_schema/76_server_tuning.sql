-- Planning and writing: the entry date keeps a finer histogram, so that a range of a
-- few days is not taken for a row or two; the pages' scratch tables (refilled for each
-- report and read back at once) write no log, so a refill does not wait on the disk.
ALTER TABLE s_shouru ALTER COLUMN s_date SET STATISTICS 1000;
ALTER TABLE s_ls SET UNLOGGED;
ALTER TABLE s_renls SET UNLOGGED;
ALTER TABLE x_shou SET UNLOGGED;
ALTER TABLE x_zhi SET UNLOGGED;
ALTER TABLE x_jie SET UNLOGGED;
ALTER TABLE x_chu SET UNLOGGED;
ALTER TABLE x_zr SET UNLOGGED;
ALTER TABLE x_zc SET UNLOGGED;
