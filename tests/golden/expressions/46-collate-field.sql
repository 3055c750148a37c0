-- A column under COLLATE in the select list is its text.
SELECT name COLLATE utf8mb4_bin FROM customers
