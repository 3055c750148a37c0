-- A catalogue spelled in mixed case is read under its own spelling.
SELECT orderdate, COUNT(*) FROM mixed GROUP BY ORDERDATE HAVING MAX(CustID) > 1
