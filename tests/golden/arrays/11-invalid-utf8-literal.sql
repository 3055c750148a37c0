-- a literal that is no valid UTF-8 in an array condition: the debug line is not built without -v
SELECT id FROM orders WHERE `items.price` > 5 AND `items.product_id` = 'ÿþ'
