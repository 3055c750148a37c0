-- A number written into a date column is refused: MySQL reads its digits as a date and fails where they are none
INSERT INTO stores (opened) SELECT quantity FROM sales
