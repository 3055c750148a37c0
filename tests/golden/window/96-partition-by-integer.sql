-- An integer in PARTITION BY is a constant, as MariaDB reads it: one partition, not the first item.
SELECT id, ROW_NUMBER() OVER (PARTITION BY 1 ORDER BY date) FROM sales
