-- a number of no date's form compared with a date is MySQL's zero date, below every date; a day the month lacks lies before the next day
SELECT id FROM sales WHERE date > 0 AND date >= -1 AND date <> 20211304 AND date < 20210230 AND date > 20210300
