SELECT id, `items.codes` FROM orders WHERE `items.price` > 5 AND `items.codes` = 'x'
