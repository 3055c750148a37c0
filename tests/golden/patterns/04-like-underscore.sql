SELECT id FROM customers WHERE name LIKE 'J_n%' OR city LIKE '%a_b%'
