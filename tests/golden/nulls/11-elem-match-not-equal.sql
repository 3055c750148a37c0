-- <> on a field of an array's elements keeps no element where that field is null or missing.
SELECT id FROM orders WHERE `items.price` <> 5 AND `items.product_id` = 3
