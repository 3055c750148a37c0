SELECT `items.codes` FROM orders WHERE `items.codes` = 'x'
