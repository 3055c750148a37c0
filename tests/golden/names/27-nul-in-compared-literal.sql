-- A NUL byte inside a string literal is kept with all that follows it.
SELECT id FROM sales WHERE payment.method = 'a\0b'
