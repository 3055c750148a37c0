-- A column of HAVING outside an aggregate must be grouped or selected: MySQL knows no other.
SELECT store_id, COUNT(*) FROM sales GROUP BY store_id HAVING NOT (quantity > 1)
