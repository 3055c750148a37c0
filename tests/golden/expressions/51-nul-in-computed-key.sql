-- A text holding a NUL inside a computed key: the key shows the NUL as \0.
SELECT SUM(store_id > 'a\0b') FROM sales
