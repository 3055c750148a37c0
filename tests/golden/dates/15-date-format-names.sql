-- Month and day names, the 12-hour clock and the two-digit year are computed from the date's parts.
SELECT DATE_FORMAT(date, '%W %D %M %y, %l:%i %p') FROM sales
