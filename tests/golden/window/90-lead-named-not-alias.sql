-- A window function the server lacks is refused by its own name, not its alias.
SELECT id, LEAD(amount) OVER (ORDER BY date) AS x FROM sales
