-- The optimizer switch is off only for the member that reads the information schema
SELECT table_name FROM information_schema.tables UNION SELECT name FROM customers
