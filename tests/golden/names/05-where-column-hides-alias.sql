-- WHERE sees the column amount of FROM, not the select-list alias amount of discount.
SELECT discount AS amount, id FROM sales WHERE amount > 100
