-- equality of a date with a day the calendar lacks is refused: the backend holds no value between two milliseconds
SELECT id FROM sales WHERE date = 20210230
