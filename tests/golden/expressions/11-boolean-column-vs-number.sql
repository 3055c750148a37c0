-- A boolean column ordered against a number other than 0 or 1 is read as 1 or 0.
SELECT id FROM customers WHERE vip < 5
