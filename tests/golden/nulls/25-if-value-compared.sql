-- IF's chosen branch may be NULL: tested on the IF's value, and its condition true only where SQL gives TRUE.
SELECT id FROM sales WHERE IF(date <= '2021-02-05', customer_id, amount) <> 0
