INSERT INTO customer SELECT lo_custkey AS c_custkey, n_name AS c_name FROM lineorder JOIN nation ON lo_tax = n_nationkey
