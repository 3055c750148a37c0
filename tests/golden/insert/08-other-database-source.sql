-- A source in another database than the target's is refused
INSERT INTO sales_copy SELECT id, amount FROM archive.sales
