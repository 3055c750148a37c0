SELECT id FROM customers WHERE NOT vip
