-- A member's * is written by position, as the other members' items are
INSERT INTO sales_copy SELECT * FROM archive.sales UNION SELECT id, amount FROM sales
