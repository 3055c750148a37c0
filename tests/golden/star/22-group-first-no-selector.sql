-- session: groupFirst=1
SELECT lo_custkey, SUM(lo_revenue) AS revenue FROM lineorder, customer WHERE lo_custkey = c_custkey GROUP BY lo_custkey
