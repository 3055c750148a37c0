-- two range sides that print alike (1e-07) are two ranges, each with its own bound
SELECT t.id FROM t JOIN d ON t.b * 0.0000001 < d.hi AND t.b * 0.0000002 > d.lo
