INSERT INTO sales_copy SELECT _id, id FROM sales
