SELECT lo_orderkey FROM lineorder JOIN promotion ON lo_orderdate < pr_end AND lo_linenumber = pr_id AND lo_orderdate >= pr_start
