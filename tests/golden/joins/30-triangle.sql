SELECT lo_orderkey FROM lineorder, customer, nation WHERE lo_custkey = c_custkey AND lo_tax = n_nationkey AND c_nationkey = n_nationkey
