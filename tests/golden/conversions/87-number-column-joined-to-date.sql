-- a join condition between a date and a number column reads the number as a date
SELECT s.id FROM sales s JOIN stores st ON s.date > st.id
