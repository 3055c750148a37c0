SELECT d.k, c_name FROM (SELECT lo_custkey AS k FROM lineorder WHERE lo_tax = 1) AS d JOIN customer ON d.k = c_custkey
