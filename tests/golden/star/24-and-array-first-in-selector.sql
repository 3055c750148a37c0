-- A selector's "$and" array comes first when its conditions sort first; the members follow it.
SELECT lo_orderkey FROM lineorder, date WHERE lo_orderdate = d_datekey AND d_year = 1 AND d_month > 'a' AND d_month > 'b' AND d_yearmonthnum = 3
