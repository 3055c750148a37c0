-- Integers aliased TRUE and FALSE stay integers: a boolean is what the literal is, not what it is called.
SELECT 5 AS `TRUE`, 1 AS `FALSE` FROM sales
