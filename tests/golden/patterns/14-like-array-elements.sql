SELECT id FROM orders WHERE `items.codes` LIKE 'X%' AND `items.price` > 5
