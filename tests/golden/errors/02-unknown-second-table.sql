SELECT s.id FROM sales s, nowhere n
