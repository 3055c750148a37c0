SELECT shipping.address.city FROM orders WHERE shipping.address.city = 'Oslo' ORDER BY shipping.address.city
