SELECT id FROM customers WHERE vip AND city = 'Oslo'
