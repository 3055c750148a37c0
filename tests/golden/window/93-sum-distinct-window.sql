-- SUM(DISTINCT) over a window is refused as MariaDB refuses it.
SELECT id, SUM(DISTINCT amount) OVER (PARTITION BY store_id) FROM sales
