SELECT d_year, SUM(lo_revenue) AS revenue, SUM(SUM(lo_revenue)) OVER (ORDER BY d_year) AS running FROM lineorder, date WHERE lo_orderdate = d_datekey GROUP BY d_year
