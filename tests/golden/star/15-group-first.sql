-- session: groupFirst=1
SELECT c_city, SUM(lo_revenue) AS revenue, COUNT(*) FROM lineorder, customer WHERE lo_custkey = c_custkey GROUP BY c_city HAVING SUM(lo_revenue) > 1000
