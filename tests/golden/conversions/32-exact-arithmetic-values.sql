-- products, negations, DIV, MOD and division of exact literals; a double literal makes a double sum
SELECT 1.1 * 3, -(0.06 + 0.01), 0.06 + -0.01, 7 DIV 2, 7.5 MOD 2, 10 / 4, 1.0 / 3, 1 / 0, 5 MOD 0, 0.1 + 1e0
