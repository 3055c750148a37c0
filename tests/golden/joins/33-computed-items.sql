SELECT lo_extendedprice * (1 - lo_discount) AS net, UPPER(c_name), 'x' FROM lineorder JOIN customer ON lo_custkey = c_custkey WHERE c_credit > 0.5 AND lo_shipmode IN ('AIR', 'RAIL')
