-- One row per document type and calendar year that has been numbered. An operation creates
-- its row when missing and locks it before it reads the highest number in "Historia", and
-- holds the lock until it commits: a second operation of the same type and year waits, so two
-- users never get one number. The rows carry nothing else; they are never read for data.
CREATE TABLE "_DOCUMENT_LOCKS" (
    "Typ Dokumentu" VARCHAR(10) NOT NULL,
    "Rok"           INTEGER NOT NULL,
    PRIMARY KEY ("Typ Dokumentu", "Rok")
);
