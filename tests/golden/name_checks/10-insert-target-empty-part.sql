-- The target of INSERT ... SELECT is a table name like any other.
INSERT INTO `a..b` SELECT id FROM sales
