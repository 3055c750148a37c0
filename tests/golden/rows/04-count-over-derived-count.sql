-- COUNT(*) over a derived table that counts too is an accumulator of its own
SELECT COUNT(*) FROM (SELECT product_id, COUNT(*) AS n FROM sales GROUP BY product_id) d
