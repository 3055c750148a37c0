SELECT id, ROW_NUMBER() OVER (PARTITION BY store_id, customer_id, `payment.method`, store_id ORDER BY id) FROM sales
