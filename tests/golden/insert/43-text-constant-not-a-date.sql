-- A text constant that is no date written into a date column
INSERT INTO stores (opened) SELECT 'tomorrow' FROM sales
