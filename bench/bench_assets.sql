-- The table scripts/bench reads and updates: 100,000 asset-like rows of 30 columns, with
-- NULLs, empty texts and Polish letters where the program meets them.
CREATE TABLE bench_assets (
    id integer PRIMARY KEY,
    group_no integer, kind_no integer, place_no integer, years smallint,
    initial_value numeric(15,2), current_value numeric(15,2), tax_depr numeric(15,2),
    balance_depr numeric(15,2), monthly_tax numeric(15,2), monthly_balance numeric(15,2),
    cost_limit numeric(15,2),
    purchase_date date, use_date date, tax_start date, balance_start date, liquidation_date date,
    modified timestamp,
    inventory_no varchar(30), name varchar(120), description varchar(255), place varchar(60),
    person varchar(60), department varchar(60), supplier varchar(80), invoice_no varchar(30),
    kst_symbol varchar(10), serial_no varchar(40), notes text, barcode varchar(20)
);
INSERT INTO bench_assets
SELECT i, i % 97, i % 13, i % 501, (i % 20)::smallint,
       (i * 37 % 1000000) / 100.0 + 100, (i * 31 % 1000000) / 100.0, (i * 7 % 100000) / 100.0,
       (i * 11 % 100000) / 100.0, (i % 5000) / 100.0, (i % 4000) / 100.0,
       CASE WHEN i % 10 = 0 THEN NULL ELSE 150000.00 END,
       DATE '2000-01-01' + (i % 9000), DATE '2000-02-01' + (i % 9000),
       DATE '2000-03-01' + (i % 9000), DATE '2000-03-01' + (i % 9000),
       CASE WHEN i % 7 = 0 THEN DATE '2020-01-01' + (i % 1500) END,
       TIMESTAMP '2024-01-01 08:00:00' + (i || ' minutes')::interval,
       'ŚT/' || i, 'Zestaw komputerowy źródłowy nr ' || i, 'Opis środka trwałego: żółć, gęś, łódź ' || (i % 1000),
       'Pokój ' || (i % 300), 'Łukasz Żółkiewski ' || (i % 50), 'Dział księgowości ' || (i % 12),
       'Dostawca Świętokrzyski sp. z o.o. ' || (i % 40), 'FV/' || i || '/2024',
       '4' || (i % 9) || '1', 'SN-' || md5(i::text)::varchar(12),
       CASE WHEN i % 3 = 0 THEN NULL WHEN i % 3 = 1 THEN '' ELSE 'Uwagi: ąęółśżźćń ' || i END,
       lpad(i::text, 13, '0')
FROM generate_series(1, 100000) AS i;
ANALYZE bench_assets;
