-- The target's database is kept: appending to another database than the read's is refused
INSERT INTO archive.sales SELECT id, amount FROM sales
