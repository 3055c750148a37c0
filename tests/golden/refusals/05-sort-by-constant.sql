SELECT id FROM sales ORDER BY 'x'
