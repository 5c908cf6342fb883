-- The category report reads the kept month sums of one class's categories, each in
-- month order, from an index that holds the sums.
CREATE INDEX k_month_category_by_category ON k_month_category (cat, m)
  INCLUDE (amounts, reals, units);
