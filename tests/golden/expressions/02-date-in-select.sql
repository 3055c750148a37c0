-- A date column IN a list of texts, in the select list, compares with dates.
SELECT date IN ('2023-01-01 16:10:00', '2023-01-02') FROM sales
