-- Members of a UNION ALL keep positional names; the first member's aliases name the appended fields
INSERT INTO sales_copy SELECT id AS ident, amount * 2 AS doubled FROM sales UNION ALL SELECT id AS other, price FROM products
