-- Conditions that cannot stand side by side go into one "$and" between the members before and after it.
SELECT lo_orderkey FROM lineorder WHERE lo_discount = 1 AND lo_quantity > 1 AND lo_quantity > 2 AND lo_tax = 3
