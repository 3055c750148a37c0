SELECT STD(amount), STDDEV_SAMP(amount), VARIANCE(amount), VAR_SAMP(amount) FROM sales
