-- A RANGE frame with an offset measures one ORDER BY key; with two MariaDB refuses it.
SELECT id, SUM(amount) OVER (ORDER BY date, id RANGE 1 PRECEDING) FROM sales
