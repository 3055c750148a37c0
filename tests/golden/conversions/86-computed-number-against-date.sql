-- a computed number compared with a date is read as a date in each row; a number of no date's form is the zero date
SELECT id FROM sales WHERE quantity < date AND date = quantity + 20210300
