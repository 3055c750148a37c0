-- a day of a LEFT JOINed column is tested as a value, beside the join
SELECT s.id FROM sales s LEFT JOIN products p ON s.product_id = p.id WHERE s.quantity < DAY(p.id)
