-- Constants that convert without a warning translate as before
INSERT INTO scratch (n, d) SELECT id + CAST('12' AS SIGNED), CAST('2023-01-02' AS DATETIME) FROM sales WHERE 1 < '2.5'
