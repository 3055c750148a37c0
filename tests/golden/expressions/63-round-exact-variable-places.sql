-- An exact number rounded to places that are no constant has no sound pipeline form.
SELECT ROUND(0.25, quantity) FROM sales
