-- Two union columns of one name would lose one field
INSERT INTO sales_copy SELECT id AS a, amount AS a FROM sales UNION SELECT id, price FROM products
