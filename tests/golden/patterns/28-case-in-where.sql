SELECT id FROM sales WHERE CASE store_id WHEN 1 THEN amount ELSE 0 END > 5
