SELECT COALESCE(city), COALESCE(city, country), COALESCE(city, country, name, 'none') FROM customers
