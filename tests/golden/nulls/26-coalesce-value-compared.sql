-- COALESCE and IFNULL of NULLs are NULL: the comparison does not hold.
SELECT id FROM sales WHERE COALESCE(store_id, customer_id) > 2 OR IFNULL(quantity, product_id) = 4
