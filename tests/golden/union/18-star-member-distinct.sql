-- A UNION (distinct) with a * member compares the selected columns
SELECT * FROM stores UNION SELECT id, name, city, region, opened FROM stores
