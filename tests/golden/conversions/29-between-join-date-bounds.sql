-- BETWEEN whose bounds are the fact's date and a date text: each bound's range gets a date filler
SELECT s.id, st.id FROM sales s JOIN stores st ON st.opened BETWEEN s.date AND '2030-01-01'
