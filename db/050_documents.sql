-- Documents: which operation gives which document, the documents' additional fields, and
-- the titles of the balance reports.

-- Document type per asset category and operation type. Operations without a row give no
-- document. Each type names its print template Reports/<type>.wrt.
CREATE TABLE "StrategiaDokumentow" (
    "Kategoria"     VARCHAR(30) NOT NULL,
    "Typ Operacji"  VARCHAR(30) NOT NULL,
    "Typ Dokumentu" VARCHAR(10),
    PRIMARY KEY ("Kategoria", "Typ Operacji")
);

-- OT acquisition, BO opening balance, MT relocation, LT liquidation, PT hand-over,
-- MW value increase, KK accounting correction, ZW return to the owner.
INSERT INTO "StrategiaDokumentow"
    SELECT k."Kategoria", o."Typ Operacji", o."Typ Dokumentu"
    FROM "KategorieSrodkow" k
    CROSS JOIN (VALUES
        ('zakup', 'OT'),
        ('przyjęcie', 'OT'),
        ('bilans otwarcia', 'BO'),
        ('zmiana lokalizacji', 'MT'),
        ('likwidacja', 'LT'),
        ('likwidacja częściowa', 'LT'),
        ('przekazanie', 'PT'),
        ('przekazanie częściowe', 'PT'),
        ('zwiększenie wartości', 'MW'),
        ('korekta księgowa', 'KK'),
        ('zwrot właścicielowi', 'ZW')
    ) AS o ("Typ Operacji", "Typ Dokumentu");

CREATE TABLE "_StrategiaDokumentowD" (
    "Section" VARCHAR(32) NOT NULL,
    "Key"     VARCHAR(32) NOT NULL,
    "Value"   VARCHAR(200),
    PRIMARY KEY ("Section", "Key")
);

INSERT INTO "_StrategiaDokumentowD" VALUES
    ('#', 'EditableTable', '1'),
    ('Kategoria', 'Type', 'string'), ('Kategoria', 'Max', '30'),
    ('Kategoria', 'PrimaryKey', '1'), ('Kategoria', 'Required', '1'),
    ('Kategoria', 'LookupTable', 'KategorieSrodkow'),
    ('Typ Operacji', 'Type', 'string'), ('Typ Operacji', 'Max', '30'),
    ('Typ Operacji', 'PrimaryKey', '1'), ('Typ Operacji', 'Required', '1'),
    ('Typ Dokumentu', 'Type', 'string'), ('Typ Dokumentu', 'Max', '10');

-- Additional fields of documents, in the settings-table layout: one section per document
-- (year#type#number), one key per field.
CREATE TABLE "Dokumenty" (
    "Section" VARCHAR(64) NOT NULL,
    "Key"     VARCHAR(64) NOT NULL,
    "Value"   VARCHAR(4000),
    PRIMARY KEY ("Section", "Key")
);

CREATE TABLE "_DokumentyD" (
    "Section" VARCHAR(32) NOT NULL,
    "Key"     VARCHAR(32) NOT NULL,
    "Value"   VARCHAR(200),
    PRIMARY KEY ("Section", "Key")
);

INSERT INTO "_DokumentyD" VALUES
    ('#', 'EditableTable', '1'),
    ('Section', 'Type', 'string'), ('Section', 'Max', '64'),
    ('Section', 'PrimaryKey', '1'), ('Section', 'Required', '1'),
    ('Key', 'Type', 'string'), ('Key', 'Max', '64'),
    ('Key', 'PrimaryKey', '1'), ('Key', 'Required', '1'),
    ('Value', 'Type', 'string'), ('Value', 'Max', '4000');

-- Title of each category's balance report; without a row the category's text is the title.
CREATE TABLE "RaportyBilansowe" (
    "Kategoria" VARCHAR(30) NOT NULL PRIMARY KEY,
    "Tytul"     VARCHAR(100)
);

CREATE TABLE "_RaportyBilansoweD" (
    "Section" VARCHAR(32) NOT NULL,
    "Key"     VARCHAR(32) NOT NULL,
    "Value"   VARCHAR(200),
    PRIMARY KEY ("Section", "Key")
);

INSERT INTO "_RaportyBilansoweD" VALUES
    ('#', 'EditableTable', '1'),
    ('Kategoria', 'Type', 'string'), ('Kategoria', 'Max', '30'),
    ('Kategoria', 'PrimaryKey', '1'), ('Kategoria', 'Required', '1'),
    ('Kategoria', 'LookupTable', 'KategorieSrodkow'),
    ('Tytul', 'Type', 'string'), ('Tytul', 'Max', '100');
