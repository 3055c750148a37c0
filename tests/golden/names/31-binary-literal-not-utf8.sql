-- A binary literal whose bytes are not UTF-8 cannot become a text and is refused.
SELECT _binary'ÿ' FROM sales
