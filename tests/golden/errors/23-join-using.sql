SELECT s.id FROM sales s JOIN customers c USING (id)
