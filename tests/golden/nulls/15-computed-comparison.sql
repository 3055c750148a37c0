-- A computed value compared keeps no row whose column is null or missing (null orders below every value).
SELECT id FROM sales WHERE quantity + 1 < 3
