SELECT DISTINCT store_id, customer_id FROM sales LIMIT 3 OFFSET 2
