-- GROUP BY the position of an aggregate: MySQL's error names the item
SELECT store_id, COUNT(*) FROM sales GROUP BY store_id, 2
