-- A locking clause after a UNION locks its last member: refused
SELECT id FROM sales UNION SELECT id FROM customers FOR UPDATE
