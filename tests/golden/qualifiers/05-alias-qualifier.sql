SELECT s.id FROM sales s WHERE s.amount > 5 ORDER BY s.amount
