-- PROCEDURE changes the answer: refused rather than left out
SELECT id FROM sales PROCEDURE ANALYSE()
