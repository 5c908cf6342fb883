-- The report sums of entries kept once per statement.
SELECT 1;
