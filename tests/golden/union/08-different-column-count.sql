-- Members of unequal widths are refused as MySQL refuses them
SELECT id, amount FROM sales UNION SELECT id FROM customers
