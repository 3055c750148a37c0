SELECT store_id, GROUP_CONCAT(customer_id), GROUP_CONCAT(product_id SEPARATOR ',') FROM sales GROUP BY store_id
