SELECT `shipping.address.city` FROM orders
