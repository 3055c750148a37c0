-- A column under COLLATE in HAVING is its text.
SELECT city, COUNT(*) FROM customers GROUP BY city HAVING city COLLATE utf8mb4_bin = 'x'
