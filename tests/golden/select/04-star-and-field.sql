SELECT *, price FROM products
