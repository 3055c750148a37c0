-- grouping over a derived SELECT * of a join reads the dimension's column by name
SELECT d.q1, COUNT(*) FROM (SELECT * FROM p JOIN q ON p.pk = q.qk) d GROUP BY d.q1
