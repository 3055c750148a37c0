SELECT c_name, lo_revenue FROM lineorder JOIN customer ON lo_custkey = c_custkey ORDER BY lo_revenue * c_credit DESC
