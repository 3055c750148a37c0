SELECT id FROM sales ORDER BY amount * quantity DESC, id
