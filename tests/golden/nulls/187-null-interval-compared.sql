-- A NULL amount makes the date NULL: the comparison keeps no row
SELECT id FROM sales WHERE DATE_ADD(date, INTERVAL NULL DAY) > '2020-01-01'
