SELECT lo_orderkey, pr_name FROM lineorder JOIN promotion ON lo_orderdate BETWEEN pr_start AND pr_end
