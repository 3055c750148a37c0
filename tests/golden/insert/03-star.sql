INSERT INTO sales_copy SELECT * FROM sales
