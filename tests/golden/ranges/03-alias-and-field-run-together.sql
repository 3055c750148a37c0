-- alias a with field bx and alias ab with field x are two ranges
SELECT f.id FROM t f JOIN a ON f.bx > a.lo JOIN ab ON f.x > ab.lo
