-- NOT LIKE of a null or missing column is NULL: a null test stands beside $not.
SELECT id FROM customers WHERE name NOT LIKE 'A%'
