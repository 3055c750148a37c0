SELECT DISTINCT store_id FROM sales
