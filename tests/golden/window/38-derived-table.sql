SELECT d.id, d.r FROM (SELECT id, ROW_NUMBER() OVER (PARTITION BY store_id ORDER BY amount DESC) AS r FROM sales) AS d WHERE d.r <= 3
