SELECT id, LAG(amount) OVER (ORDER BY date) FROM sales
