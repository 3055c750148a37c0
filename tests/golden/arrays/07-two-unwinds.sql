SELECT `items.codes`, `items.price` FROM orders WHERE `items.price` > 1
