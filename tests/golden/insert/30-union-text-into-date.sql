-- A date column cannot take the texts a UNION column of dates and numbers holds
INSERT INTO stores (opened, id) SELECT date, 1 FROM sales UNION ALL SELECT quantity, 2 FROM sales
