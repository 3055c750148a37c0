-- A text beginning with "$" in IF is a literal, not the column it looks like.
SELECT IF(amount > 5, '$amount', 'low') FROM sales
