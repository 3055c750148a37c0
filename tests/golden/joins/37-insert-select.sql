INSERT INTO customer (c_custkey, c_name) SELECT lo_custkey AS c_custkey, n_name AS c_name FROM lineorder JOIN nation ON lo_tax = n_nationkey
