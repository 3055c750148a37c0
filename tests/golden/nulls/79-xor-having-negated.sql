-- XOR over aggregates in HAVING, and NOT over XOR
SELECT store_id FROM sales GROUP BY store_id HAVING NOT (SUM(quantity) > 10 XOR MAX(amount) > 5)
