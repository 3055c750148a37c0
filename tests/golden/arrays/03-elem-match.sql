SELECT id FROM orders WHERE `items.price` > 5 AND `items.product_id` = 3
