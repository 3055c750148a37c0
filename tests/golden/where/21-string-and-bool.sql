SELECT id FROM customers WHERE name = 'Ann' AND vip = TRUE
