-- grouping by a derived table's count counts the outer rows per key
SELECT n, COUNT(*) FROM (SELECT product_id, COUNT(*) AS n FROM sales GROUP BY product_id) d GROUP BY n
