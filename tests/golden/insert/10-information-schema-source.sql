-- A read of the information schema runs in the current database, where the target is
INSERT INTO sales_copy SELECT table_name FROM information_schema.tables
