-- session: explicitTableOrder=1
SELECT s.id FROM sales s, nowhere n
