SELECT id FROM customers WHERE IF(vip, 1, 0) = 1
