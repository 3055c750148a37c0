-- a day of a number that is no date's digits is NULL: the row is dropped, not kept below the id
SELECT price FROM products WHERE id >= DAY(id)
