-- <=> and = over the same columns are two expressions: neither is taken for the other
SELECT quantity <=> store_id AS a, quantity = store_id AS b FROM sales WHERE quantity <=> store_id OR quantity = store_id
