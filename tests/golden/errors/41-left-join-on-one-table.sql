SELECT s.id FROM sales s LEFT JOIN customers c ON c.vip = 1
