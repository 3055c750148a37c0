SELECT `c.x`.c_name FROM lineorder JOIN customer AS `c.x` ON lo_custkey = `c.x`.c_custkey
