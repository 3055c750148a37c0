-- session: explicitTableOrder=1
SELECT c_name, lo_revenue FROM customer JOIN lineorder ON c_custkey = lo_custkey
