-- conditions on a derived table named like a table with arrays of subdocuments match no array element
SELECT id FROM (SELECT id, customer_id AS `items.price`, id AS `items.product_id` FROM orders) AS orders WHERE `items.price` > 5 AND `items.product_id` = 3
