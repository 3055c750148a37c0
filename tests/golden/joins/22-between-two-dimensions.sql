SELECT lo_orderkey FROM lineorder, promotion, discount_band WHERE lo_discount BETWEEN pr_start AND pr_end AND lo_discount BETWEEN db_low AND db_high
