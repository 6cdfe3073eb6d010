-- A demonstration runs operations at once: no confirmation step, and value changes and
-- liquidations without depreciation charged for their month first.

INSERT INTO "_SETTINGS" VALUES
    ('Other', 'Operations confirmation method', 'No confirmation'),
    ('Calculations', 'ValChangeOnlyAfterCalc', '0')
ON CONFLICT ("Section", "Key") DO UPDATE SET "Value" = EXCLUDED."Value";
