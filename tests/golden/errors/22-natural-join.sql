SELECT s.id FROM sales s NATURAL JOIN customers c
