-- A date column IN a list of texts as a query operator compares with dates.
SELECT id FROM sales WHERE date NOT IN ('2023-01-01 16:10:00', '2023-01-02')
