-- the same in a condition: database names compare byte for byte
SELECT id FROM sales WHERE TEST.sales.id = 1
