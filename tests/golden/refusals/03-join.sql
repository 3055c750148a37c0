SELECT s.id FROM sales s JOIN stores t ON s.store_id = t.id
