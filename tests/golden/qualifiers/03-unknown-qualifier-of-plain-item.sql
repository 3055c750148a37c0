SELECT items.price FROM sales
