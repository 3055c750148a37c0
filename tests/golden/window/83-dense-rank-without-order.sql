-- DENSE_RANK needs an ORDER BY in its window, as MariaDB says.
SELECT id, DENSE_RANK() OVER (PARTITION BY store_id) FROM sales
