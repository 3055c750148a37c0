-- Target and source named with their common database are appended as usual
INSERT INTO test.sales_copy SELECT id FROM test.sales
