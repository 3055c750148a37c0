INSERT INTO sales_copy SELECT id AS a, amount AS a FROM sales
