-- The union's rows are appended once, after its DISTINCT, ORDER BY and LIMIT, under the first member's names
INSERT INTO sales_copy SELECT id, amount FROM sales UNION SELECT id, price FROM products ORDER BY 2 DESC LIMIT 3
