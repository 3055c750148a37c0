-- A YEAR_MONTH interval beyond any date is refused, not an internal error.
SELECT DATE_ADD(date, INTERVAL '99999999999-1' YEAR_MONTH) FROM sales
