-- HAVING MIN of a date column against a text compares with a date.
SELECT store_id FROM sales GROUP BY store_id HAVING MIN(date) > '2023-01-05'
