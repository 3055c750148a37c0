-- IS TRUE of a number tests its truth (5 IS TRUE), not equality with true.
SELECT id FROM sales WHERE quantity IS TRUE
