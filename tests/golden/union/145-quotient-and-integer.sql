-- a quotient beside integers makes a DECIMAL column with four decimals
SELECT st.id / 7, st.id FROM stores st UNION SELECT st.id, st.id / 0.5 FROM stores st
