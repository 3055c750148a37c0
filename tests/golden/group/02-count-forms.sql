SELECT COUNT(customer_id), COUNT(NULL), COUNT(1), COUNT('a'), COUNT(1.5) FROM sales
