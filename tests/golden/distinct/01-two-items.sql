SELECT DISTINCT store_id, customer_id FROM sales
