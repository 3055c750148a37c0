-- RIGHT(s, n) with n longer than s starts at the first character, never before it.
SELECT RIGHT(name, 10) FROM customers
