SELECT GROUP_CONCAT(store_id, product_id) FROM sales
