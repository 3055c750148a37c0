-- In a join, the dotted path customer.zip in WHERE is the dimension's, the only table that has it.
SELECT o.id FROM orders o JOIN cust c ON o.cust_id = c.id WHERE customer.zip = '0150'
