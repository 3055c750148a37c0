-- d.* of a derived table in a join expands the derived table's columns only.
SELECT d.* FROM (SELECT id FROM orders) d JOIN cust c ON d.id = c.id
