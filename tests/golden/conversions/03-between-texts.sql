-- BETWEEN with quoted bounds over a double column
SELECT id FROM sales WHERE amount BETWEEN '1' AND '5.5'
