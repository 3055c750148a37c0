SELECT `items.price` FROM orders WHERE `items.codes` = 'x'
