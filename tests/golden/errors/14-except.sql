SELECT id FROM sales EXCEPT SELECT id FROM customers
