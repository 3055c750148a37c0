-- Encoded surrogates in a literal, as 'a\xff' is refused.
SELECT 'aí €' FROM sales
