-- A NUL byte in a LIKE pattern is kept, written as its regular-expression escape.
SELECT id FROM sales WHERE payment.method LIKE 'a\0%'
