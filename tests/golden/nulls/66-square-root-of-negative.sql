-- the root of a negative number is NULL, never the backend's error, and keeps no row
SELECT id, SQRT(quantity - 5) FROM sales WHERE SQRT(quantity - 5) < 2
