-- GROUP BY prefers the column quantity of FROM over the select-list alias quantity.
SELECT amount AS quantity FROM sales GROUP BY quantity
