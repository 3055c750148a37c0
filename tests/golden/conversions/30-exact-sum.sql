-- exact literals added exactly: 0.06 + 0.01 is 0.07, which keeps a discount of 0.07
SELECT id FROM sales WHERE discount <= 0.06 + 0.01
