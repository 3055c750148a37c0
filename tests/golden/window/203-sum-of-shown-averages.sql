-- A window sums the averages as their column shows them
SELECT s.quantity, AVG(s.store_id), SUM(AVG(s.store_id)) OVER () FROM sales s GROUP BY s.quantity
