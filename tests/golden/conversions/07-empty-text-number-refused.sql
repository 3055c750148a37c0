-- an empty text against a number is refused
SELECT id FROM sales WHERE quantity = ''
