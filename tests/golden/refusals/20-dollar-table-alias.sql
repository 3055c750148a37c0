SELECT `$t`.id FROM sales AS `$t`
