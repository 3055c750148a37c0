SELECT IF(vip, 'yes', 'no') FROM customers
