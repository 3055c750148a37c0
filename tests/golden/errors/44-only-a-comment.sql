-- A statement of only a comment is empty, as MySQL's client protocol reads it.
/* nothing but a comment */
