-- The same in a join, with the table named.
SELECT m.code FROM mixed m JOIN cust c ON m.custId = c.id
