-- In a join each column is found in its table whatever its case, qualified or not.
SELECT O.A, NAME, m.ORDERDATE FROM orders O JOIN cust c ON O.CUST_ID = c.Id JOIN mixed m ON m.CUSTID = c.ID WHERE Customer.ZIP = '1'
