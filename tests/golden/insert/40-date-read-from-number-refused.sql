-- A value that reads a date from a number is refused: the reading gives NULL where MySQL's strict mode fails
INSERT INTO stores (opened) SELECT id + INTERVAL 1 DAY FROM sales
