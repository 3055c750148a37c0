-- a two-digit year by MySQL's 70 rule
SELECT id FROM sales WHERE date >= '21-03-04' AND date < '70-01-01'
