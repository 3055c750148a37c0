SELECT c_city, lo_revenue, RANK() OVER (PARTITION BY c_city ORDER BY lo_revenue DESC) AS r FROM lineorder JOIN customer ON lo_custkey = c_custkey WHERE c_mktsegment = 'AUTO' ORDER BY c_city LIMIT 100
