-- a text MySQL reads as no number is refused against a condition as against a number column
SELECT CASE WHEN vip != 'it''s' THEN 1 ELSE 0 END FROM customers
