-- INSERT ... SELECT of a UNION writes the first member's aliases as keys: an empty one is refused
INSERT INTO sales_copy SELECT id AS `` FROM sales UNION SELECT id FROM customers
