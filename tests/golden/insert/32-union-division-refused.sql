-- A division in a member of a UNION is written as well
INSERT INTO sales_copy SELECT id, amount FROM sales UNION SELECT id, amount / quantity FROM sales
