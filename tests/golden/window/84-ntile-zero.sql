-- NTILE of no bucket is MariaDB's error, before any pipeline.
SELECT id, NTILE(0) OVER (ORDER BY id) FROM sales
