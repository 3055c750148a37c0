-- NOT over NOT IN is IN.
SELECT id FROM sales WHERE NOT (quantity NOT IN (SELECT id FROM stores))
