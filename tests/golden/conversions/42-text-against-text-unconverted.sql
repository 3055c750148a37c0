-- texts compared with texts stay texts: no number is read in them
SELECT id FROM customers WHERE LOWER(name) > UPPER(city) OR CONCAT(name, 'x') = city
