INSERT INTO sales_copy SELECT id AS ident, amount * 2 AS doubled FROM sales
