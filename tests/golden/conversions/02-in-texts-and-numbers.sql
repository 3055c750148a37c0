-- texts in an IN list over a number column become numbers
SELECT id FROM sales WHERE id IN ('3', 4, '-5')
