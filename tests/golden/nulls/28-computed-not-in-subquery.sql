-- x + 1 NOT IN (subquery) gets the presence test a plain column gets.
SELECT id FROM sales WHERE store_id + 1 NOT IN (SELECT id FROM stores)
