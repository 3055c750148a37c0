-- an exact result of more digits than a double holds is refused
SELECT id FROM sales WHERE amount < 0.1234567890123456 + 1
