-- a one-sided range join on dates fills the missing bound with a date, never with a double
SELECT s.id, st.id, c.id FROM sales s JOIN stores st ON s.date > st.opened JOIN customers c ON c.birth_date >= s.date
