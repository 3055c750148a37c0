-- a BETWEEN on dx beside a range on x from the same table constrains both fields
SELECT f.id FROM t f JOIN d ON f.x > d.lo AND f.dx BETWEEN d.lo AND d.hi
