SELECT d.nothere FROM (SELECT id FROM sales) d
