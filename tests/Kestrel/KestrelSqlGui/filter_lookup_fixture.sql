-- Machines with a type and a model whose list depends on the type: the model lookup tables are
-- X_<type>, with X_Inne for a type without its own table. Parts name a master column that the
-- table does not have.

CREATE TABLE "Maszyny" ("Typ" VARCHAR(10), "Model" VARCHAR(20), "Czesc" VARCHAR(20));
CREATE TABLE "_MaszynyD" ("Section" VARCHAR(64), "Key" VARCHAR(64), "Value" VARCHAR(4000));
INSERT INTO "_MaszynyD" VALUES
    ('Typ', 'Type', 'string'),
    ('Typ', 'LookupTable', 'Typy'),
    ('Model', 'Type', 'string'),
    ('Model', 'LookupTable', 'X'),
    ('Model', 'LookupTableSuffixField', 'Typ'),
    ('Model', 'LookupFallbackTable', 'X_Inne'),
    ('Czesc', 'Type', 'string'),
    ('Czesc', 'LookupTable', 'X'),
    ('Czesc', 'LookupTableSuffixField', 'Brak');

CREATE TABLE "Typy" ("Nazwa" VARCHAR(10));
INSERT INTO "Typy" VALUES ('A'), ('B'), ('C');
CREATE TABLE "X_A" ("Nazwa" VARCHAR(20));
INSERT INTO "X_A" VALUES ('m2'), ('m1');
CREATE TABLE "X_B" ("Nazwa" VARCHAR(20));
INSERT INTO "X_B" VALUES ('m1'), ('m3');
CREATE TABLE "X_Inne" ("Nazwa" VARCHAR(20));
INSERT INTO "X_Inne" VALUES ('inny');
CREATE TABLE "X" ("Nazwa" VARCHAR(20));
INSERT INTO "X" VALUES ('wspólny');
