-- A window's PARTITION BY prefers the column quantity over the select-list alias quantity.
SELECT amount AS quantity, row_number() OVER (PARTITION BY quantity) AS n FROM sales
