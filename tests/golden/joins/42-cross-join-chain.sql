SELECT lo_revenue FROM lineorder, customer, nation WHERE c_nationkey = n_nationkey
