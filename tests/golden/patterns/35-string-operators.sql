SELECT CONCAT(name, ' ', city), UPPER(name), LOWER(city), LENGTH(name), TRIM(name), LTRIM(name), RTRIM(name) FROM customers
