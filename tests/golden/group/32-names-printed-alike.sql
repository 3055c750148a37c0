SELECT SUM(amount * 0.0000001), SUM(amount * 0.0000002) FROM sales
