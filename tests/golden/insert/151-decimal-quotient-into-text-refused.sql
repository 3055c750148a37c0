-- a quotient of a DECIMAL written into a text column keeps digits the backend's doubles do not tell: refused
INSERT INTO stores (name) SELECT s.quantity / 0.5 FROM sales s
