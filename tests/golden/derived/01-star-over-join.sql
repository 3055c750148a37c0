-- a derived SELECT * over a join writes the dimension's columns under the names the outer query reads
SELECT d.q1 FROM (SELECT * FROM p JOIN q ON p.pk = q.qk) d
