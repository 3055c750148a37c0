-- SUM of a date condition compares with a date and counts the condition as 1 or 0.
SELECT SUM(date >= '2023-01-05') FROM sales
