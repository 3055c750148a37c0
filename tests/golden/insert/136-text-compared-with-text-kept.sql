-- Texts compared with texts and numbers with numbers convert nothing: translated
INSERT INTO scratch (n, s) SELECT id, name FROM customers WHERE city = 'Paris' AND id > 3 ORDER BY name
