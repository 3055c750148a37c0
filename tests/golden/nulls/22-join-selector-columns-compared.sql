-- A joined table's aggregation-form condition in the join selector keeps no document missing a column it reads.
SELECT s.id FROM sales s JOIN customers c ON s.customer_id = c.id WHERE c.name < c.city
