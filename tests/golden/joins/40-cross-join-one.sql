SELECT lo_revenue FROM lineorder, customer
