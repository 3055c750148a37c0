SELECT `items.product_id` FROM orders
