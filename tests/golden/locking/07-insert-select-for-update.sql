-- INSERT ... SELECT with a locking read is refused, not appended as one empty row
INSERT INTO stores SELECT id FROM sales FOR UPDATE
