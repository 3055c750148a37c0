-- A selected array field of another database's table is unwound with its element conditions
SELECT id, `items.price` FROM other.orders WHERE `items.price` > 5 AND `items.product_id` = 3
