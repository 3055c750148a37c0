-- <> on a LEFT JOINed column inside OR: that member alone tests the column's presence, the other member keeps its rows
SELECT s.id FROM sales s LEFT JOIN customers c ON s.customer_id = c.id WHERE c.id <> 5 OR s.quantity = 1
