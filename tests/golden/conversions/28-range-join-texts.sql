-- a one-sided range join on texts leaves the missing bound out: no text is the largest
SELECT s.id, c.id FROM sales s JOIN customers c ON s.`payment.method` < c.name
