-- Date parts of numbers MySQL reads with a zero month or day, the zero date 0 included, and of no date
SELECT DAY(0), MONTH(0.0), YEAR(p.id - p.id), QUARTER(20210300), EXTRACT(YEAR_MONTH FROM 20210005), DAYOFMONTH(FALSE), DAY(20210230), DAYOFYEAR(0) FROM products p
