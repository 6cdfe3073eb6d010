-- Settings tables: rows of ("Section", "Key", "Value"), read and written by position.

CREATE TABLE "_SETTINGS" (
    "Section" VARCHAR(64) NOT NULL,
    "Key"     VARCHAR(64) NOT NULL,
    "Value"   VARCHAR(4000),
    PRIMARY KEY ("Section", "Key")
);

-- Saved grid views; saved SQL is stored in pieces of at most 64 characters.
CREATE TABLE "_VIEWS" (
    "Section" VARCHAR(50) NOT NULL,
    "Key"     VARCHAR(30) NOT NULL,
    "Value"   VARCHAR(64),
    PRIMARY KEY ("Section", "Key")
);

CREATE TABLE "_SYSTEM" (
    "Section" VARCHAR(30) NOT NULL,
    "Key"     VARCHAR(30) NOT NULL,
    "Value"   VARCHAR(30),
    PRIMARY KEY ("Section", "Key")
);

-- The version of the schema; the program refuses a database without it.
INSERT INTO "_SYSTEM" VALUES ('Application', 'Version', '1.9.30');
