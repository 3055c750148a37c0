-- A NULL condition is seen by IFNULL, COALESCE, IS NULL, IS NOT TRUE and aggregates, and sorts first.
SELECT IFNULL(quantity > 1, -1), COALESCE(amount < 5, 9), (quantity > 1) IS NULL, (amount < 5) IS NOT TRUE, id FROM sales ORDER BY quantity > 5, id
