-- <> beside another test of the same column stays in one field document.
SELECT id FROM sales WHERE quantity <> 5 AND quantity > 1
