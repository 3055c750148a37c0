-- x NOT BETWEEN a AND b is true where x < a whatever b is: each bound is tested on its own side.
SELECT id FROM sales WHERE quantity NOT BETWEEN store_id AND product_id
