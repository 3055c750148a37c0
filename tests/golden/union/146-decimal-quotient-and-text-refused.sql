-- a quotient of a DECIMAL in a text column keeps digits the backend's doubles do not tell: refused
SELECT -0.25 / s.id FROM sales s UNION SELECT s.date FROM sales s
