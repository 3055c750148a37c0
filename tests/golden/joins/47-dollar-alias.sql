SELECT lo_revenue FROM lineorder JOIN customer AS `$c` ON lo_custkey = `$c`.c_custkey
