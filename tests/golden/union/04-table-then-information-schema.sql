-- The information-schema member decides for itself when it comes second
SELECT name FROM customers UNION SELECT table_name FROM information_schema.tables
