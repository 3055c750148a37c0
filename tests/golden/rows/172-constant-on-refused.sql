-- an ON that reads no column joins every pair: refused as a cross join
SELECT s.id, st.id FROM sales s JOIN stores st ON 1
