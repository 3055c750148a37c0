-- a boolean column against a text reads the text as a number: 1 is true, 0.5 neither
SELECT id, vip = '0', vip < ' 0.5 ' FROM customers WHERE vip = '1' AND vip <> '0.5'
