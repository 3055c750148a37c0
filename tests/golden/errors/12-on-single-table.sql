SELECT s.id FROM sales s JOIN customers c ON c.vip = 1
