-- NOT of a comparison with a NULL operand is NULL: the row is not kept.
SELECT id FROM sales WHERE NOT (quantity > amount) AND NOT (quantity NOT IN (store_id, 3))
