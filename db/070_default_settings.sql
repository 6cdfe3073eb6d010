-- Starting settings: every key the program and the dialog library read, with the value they
-- assume when the key is missing. Flags are "1" and "0"; numbers use "." as the decimal
-- separator, whatever the workstation's locale.

INSERT INTO "_SETTINGS" VALUES
    ('Reports', 'InwentNoID', '0'),
    ('Reports', 'SysPrintDialog', '1'),
    -- Empty: two-stage operations, each confirmed by a second operation.
    ('Other', 'Operations confirmation method', ''),
    ('Other', 'SortedLookups', '0'),
    ('Other', 'CaseSensitiveFilters', '0'),
    ('Other', 'UpdateLookups', '0'),
    ('Other', 'CheckUpdates', '1'),
    ('Labels', 'Label comm type', 'ink_laser'),
    ('Labels', 'Item label type', 'Ink or laser default'),
    ('Labels', 'Place label type', 'Ink or laser default'),
    ('Labels', 'CommSettings', ''),
    ('Labels', 'Labels printer name', ''),
    ('Labels', 'Labels in row', '3'),
    ('Labels', 'Rows in page', '6'),
    ('Labels', 'Label width', '52.5'),
    ('Labels', 'Label height', '29.7'),
    ('Labels', 'Horizontal space', '10'),
    ('Labels', 'Vertical space', '5'),
    ('Labels', 'Label border', '1'),
    ('Labels', 'Barcode module width', '0.3'),
    ('Labels', 'Barcode height', '15'),
    ('Labels', 'Barcode human readable', '1'),
    ('CPT', 'Type', ''),
    ('CPT', 'LeadingZeros', '1'),
    ('CPT', 'Transmisja', 'COM2,115200,N,8,1,Brak,IR'),
    ('Scanner', 'ScannerPrefix', '120'),
    ('Scanner', 'ItemCodePrefix', 'it'),
    ('Scanner', 'PlaceCodePrefix', 'pl'),
    ('Scanner', 'LeadingZeros', '1'),
    ('Calculations', 'CalculationDay', '1'),
    ('Calculations', 'OnceDeprMonths', '0'),
    ('Calculations', 'ValChangeOnlyAfterCalc', '1'),
    -- Empty lists watch the first location column and the first "E" column.
    ('Documents', 'ChangeLocDocFields', ''),
    ('Documents', 'ChangeOtherDocFields', ''),
    ('Documents', 'ShowDocAfterGen', '0'),
    -- Empty: the server dialect's own date literal.
    ('SqlServer', 'DateFormat', '');
