-- a comparison of constants alone is decided as MySQL decides it ('alice' reads as 0)
SELECT id, 3 > 'alice', '2' IN (2, 3) FROM customers WHERE (country = 'Norway' OR 3 > 'alice') AND (100 > 'Paris' OR id NOT LIKE '')
