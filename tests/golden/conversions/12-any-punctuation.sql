-- any punctuation between the fields of a date and a time
SELECT id FROM sales WHERE date < '2021/03/04 05.06.07'
