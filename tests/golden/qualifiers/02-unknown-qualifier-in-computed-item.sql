SELECT items.price + 1 FROM sales
