-- a date followed by a word is read only in part: refused
SELECT id FROM sales WHERE date = '2021-03-04 abc'
