-- In an OR the column every member reads is tested once, the others beside their own member.
SELECT id FROM sales WHERE quantity > 1 OR quantity < store_id
