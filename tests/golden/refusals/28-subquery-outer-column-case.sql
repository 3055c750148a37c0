-- Names compare without case: an outer column written in capitals is still the outer one
SELECT store_id FROM sales WHERE store_id IN (SELECT id FROM stores WHERE QUANTITY > 2)
