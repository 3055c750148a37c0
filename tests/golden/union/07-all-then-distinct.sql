-- A distinct UNION absorbs the UNION ALL before it: one distinct flag is exact
SELECT id FROM sales UNION ALL SELECT id FROM customers UNION SELECT id FROM stores
