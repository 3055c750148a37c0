SELECT id FROM customers WHERE @v AND city = 'Oslo'
