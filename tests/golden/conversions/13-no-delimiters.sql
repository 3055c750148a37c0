-- a date and a datetime without delimiters
SELECT id FROM sales WHERE date = '20210304' OR date = '20210304050607'
