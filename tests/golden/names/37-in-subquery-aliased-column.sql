-- An IN subquery projects the column its item reads, not the alias the item is shown under.
SELECT id FROM sales WHERE customer_id IN (SELECT id AS cid FROM sales WHERE amount > 5)
