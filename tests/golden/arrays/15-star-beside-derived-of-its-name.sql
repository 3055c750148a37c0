-- * expands the derived table's items, then the catalogue columns of the table named like it
SELECT * FROM (SELECT id, name FROM customers) AS products JOIN products p ON products.id = p.id
