-- BETWEEN and IN of a date read their number bounds and members as dates
SELECT id FROM sales WHERE date BETWEEN 20210101 AND 20211231 AND date NOT IN (20210304, 20210305)
