SELECT a.id FROM (SELECT id FROM sales) a, (SELECT id FROM customers) b
