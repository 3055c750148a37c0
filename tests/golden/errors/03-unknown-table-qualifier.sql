SELECT x.* FROM sales
