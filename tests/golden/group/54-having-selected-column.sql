-- A selected column may be read in HAVING, grouped or not.
SELECT quantity FROM sales HAVING quantity > 1
