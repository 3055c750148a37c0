-- A remainder by a zero constant is refused as a division is
INSERT INTO sales_copy SELECT id, quantity % 0 FROM sales
