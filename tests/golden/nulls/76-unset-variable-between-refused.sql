-- x NOT BETWEEN NULL AND 5 is true above 5: a bound that is NULL stays refused
SELECT id FROM sales WHERE quantity BETWEEN @v AND 5
