-- a number matches its text: the pattern is matched against the number's text, not the number
SELECT id FROM sales WHERE amount LIKE '1%' AND quantity NOT LIKE '3%'
