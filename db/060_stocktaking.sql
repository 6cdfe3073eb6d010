-- Stocktakes and their counting committees.

-- A stocktake is open while "Data zakończenia" is null. Its name also names its saved view
-- of the asset table, "Tavelon##SPIS_<name>", which must fit the 50 characters of a view
-- section: hence at most 36 characters.
CREATE TABLE "Spisy" (
    "Nazwa"            VARCHAR(36) NOT NULL PRIMARY KEY,
    "Data rozpoczęcia" DATE NOT NULL,
    "Czas rozpoczęcia" TIME(0),
    "Data zakończenia" DATE,
    "Czas zakończenia" TIME(0)
);

CREATE TABLE "_SpisyD" (
    "Section" VARCHAR(32) NOT NULL,
    "Key"     VARCHAR(32) NOT NULL,
    "Value"   VARCHAR(200),
    PRIMARY KEY ("Section", "Key")
);

INSERT INTO "_SpisyD" VALUES
    ('#', 'EditableTable', '1'),
    ('Nazwa', 'Type', 'string'), ('Nazwa', 'Max', '36'),
    ('Nazwa', 'PrimaryKey', '1'), ('Nazwa', 'Required', '1'),
    ('Data rozpoczęcia', 'Type', 'date'), ('Data rozpoczęcia', 'Required', '1'),
    ('Czas rozpoczęcia', 'Type', 'time'),
    ('Data zakończenia', 'Type', 'date'),
    ('Czas zakończenia', 'Type', 'time');

-- The committee's name is also the data source of what its collector sends back. Its
-- password is sent to the collector as it is, so the collector can check it.
CREATE TABLE "Komisje" (
    "Nazwa Spisu" VARCHAR(36) NOT NULL REFERENCES "Spisy" ("Nazwa") ON DELETE CASCADE,
    "Nazwa"       VARCHAR(40) NOT NULL,
    "Haslo"       VARCHAR(20),
    "Czlonkowie"  VARCHAR(200),
    PRIMARY KEY ("Nazwa Spisu", "Nazwa")
);

CREATE TABLE "_KomisjeD" (
    "Section" VARCHAR(32) NOT NULL,
    "Key"     VARCHAR(32) NOT NULL,
    "Value"   VARCHAR(200),
    PRIMARY KEY ("Section", "Key")
);

INSERT INTO "_KomisjeD" VALUES
    ('#', 'EditableTable', '1'),
    ('Nazwa Spisu', 'Type', 'string'), ('Nazwa Spisu', 'Max', '36'),
    ('Nazwa Spisu', 'PrimaryKey', '1'), ('Nazwa Spisu', 'Required', '1'),
    ('Nazwa', 'Type', 'string'), ('Nazwa', 'Max', '40'),
    ('Nazwa', 'PrimaryKey', '1'), ('Nazwa', 'Required', '1'),
    ('Haslo', 'Type', 'string'), ('Haslo', 'Max', '20'),
    ('Czlonkowie', 'Type', 'string'), ('Czlonkowie', 'Max', '200');
