-- texts read as MySQL reads them: '1x' is true, 'card' false, 'a' = 'A' true
SELECT id FROM sales WHERE '1x' AND 'a' = 'A' AND quantity > 2 AND NOT 'card'
