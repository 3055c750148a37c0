-- A frame on a ranking function is MariaDB's error, not a frame the server would ignore.
SELECT id, ROW_NUMBER() OVER (ORDER BY date ROWS 1 PRECEDING) FROM sales
