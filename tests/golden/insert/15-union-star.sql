-- A member's * keeps its own field names, which no position reaches: refused
INSERT INTO sales_copy SELECT * FROM archive.sales UNION SELECT id, amount FROM sales
