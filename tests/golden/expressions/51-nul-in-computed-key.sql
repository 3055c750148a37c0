-- A text holding a NUL inside a computed key: the key shows the NUL as \0.
SELECT SUM(payment.method > 'a\0b') FROM sales
