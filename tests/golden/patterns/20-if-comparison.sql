SELECT IF(amount > 100, 'big', 'small') FROM sales
