-- A quotient's rows stay distinct as shown: the column shows the double DISTINCT compares
SELECT DISTINCT -0.25 / s.id FROM sales s JOIN products p ON s.product_id = p.id
