INSERT INTO sales_copy SELECT id AS `$x` FROM sales
