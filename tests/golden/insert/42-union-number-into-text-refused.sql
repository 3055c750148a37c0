-- A UNION's numbers written into a text column are refused: the union pipeline writes them unconverted
INSERT INTO stores (name) SELECT id FROM sales UNION SELECT quantity FROM sales
