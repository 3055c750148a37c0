-- a condition against a text compares its 1 or 0 with the number the text holds
SELECT SUM(quantity > 2 < '1'), IF((discount > 0.1) < '1e0', 'yes', 'no'), (quantity <=> 3) IN ('0', 2) FROM sales
