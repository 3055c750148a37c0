-- Conditions on one array element of another database's table travel as one $elemMatch
SELECT id FROM other.orders WHERE `items.price` > 5 AND `items.product_id` = 3
