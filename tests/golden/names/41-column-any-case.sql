-- A column written in another case is the catalogue's column, in every clause.
SELECT QUANTITY, Tags FROM sales WHERE QUANTITY > 2 AND Payment.METHOD = 'card' GROUP BY Quantity, TAGS ORDER BY quantity
