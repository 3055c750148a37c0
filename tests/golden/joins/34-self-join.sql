SELECT a.lo_orderkey, b.lo_linenumber FROM lineorder a JOIN lineorder b ON a.lo_orderkey = b.lo_orderkey AND a.lo_linenumber < b.lo_linenumber
