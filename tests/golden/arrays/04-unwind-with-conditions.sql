SELECT id, `items.price` FROM orders WHERE `items.price` > 5 AND `shipping.address.city` = 'Oslo'
