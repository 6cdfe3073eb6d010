-- Stored texts shown under another text: column 1 as stored, column 2 as shown.
-- Read by position; starts empty.

CREATE TABLE "_TRANSLATIONS" (
    "Stored"    VARCHAR(255) NOT NULL,
    "Displayed" VARCHAR(255) NOT NULL
);
