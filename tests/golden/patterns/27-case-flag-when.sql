SELECT CASE WHEN vip THEN 'v' WHEN city = 'Oslo' THEN 'o' END FROM customers
