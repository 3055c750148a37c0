-- The text constants a choice or an aggregate of one constant gives are read as numbers there too.
SELECT IF(quantity > 3, '2', 'x') + 1, CASE WHEN amount > 5 THEN '1.5' ELSE NULL END * 2, COALESCE(discount, '0.5') * 2, LEFT(`payment.method`, IFNULL(store_id, '2.9')) FROM sales
