-- a quotient of integers written into a text column is MySQL's decimal with nine decimals cut
INSERT INTO stores (name, id) SELECT -s.quantity / 7, s.id FROM sales s
