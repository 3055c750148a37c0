-- INSERT ... SELECT writes each item under its alias: an empty one is refused
INSERT INTO sales_copy SELECT id AS `` FROM sales
