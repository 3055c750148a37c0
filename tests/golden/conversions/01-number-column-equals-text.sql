-- a quoted number against a number column compares as the number MySQL reads
SELECT id FROM sales WHERE quantity = '3'
