-- a text constant moved by an amount read from rows is refused as well: MySQL's text follows each result
SELECT DATE_ADD('2021-01-31', INTERVAL s.quantity DAY) FROM sales s
