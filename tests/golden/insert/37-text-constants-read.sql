-- Text constants written into number and date columns are read as MySQL reads them
INSERT INTO stores (id, opened) SELECT '1.5', '21-03-04 05:06:07' FROM sales
