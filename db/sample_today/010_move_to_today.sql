-- Applied by scripts/run only, after db/sample/, to a new demonstration database: every date
-- of the sample moves by whole years, as many as keep its latest date on or before today, so
-- that its story ends in the recent past. Whole years keep what is counted per year as it
-- was: document numbers, the year in a document's section and the texts naming the year.
-- scripts/run then books the months between through the program's own run.

-- Written as of the days they tell, not of this load: the server's stamp of every write of an
-- asset (db/045_change_record.sql) is off meanwhile.
ALTER TABLE "Tavelon" DISABLE TRIGGER "Tavelon_Stempel";

DO $$
DECLARE
    latest date;
    found date;
    years integer;
    col record;
BEGIN
    FOR col IN
        SELECT table_name, column_name FROM information_schema.columns
        WHERE table_schema = 'public' AND data_type = 'date'
    LOOP
        EXECUTE format('SELECT MAX(%I) FROM %I', col.column_name, col.table_name) INTO found;
        IF found IS NOT NULL AND (latest IS NULL OR found > latest) THEN
            latest := found;
        END IF;
    END LOOP;
    IF latest IS NULL OR latest > CURRENT_DATE THEN
        RETURN;
    END IF;
    years := EXTRACT(YEAR FROM age(CURRENT_DATE, latest));
    IF years = 0 THEN
        RETURN;
    END IF;

    FOR col IN
        SELECT table_name, column_name FROM information_schema.columns
        WHERE table_schema = 'public' AND data_type = 'date'
    LOOP
        EXECUTE format('UPDATE %I SET %I = %I + make_interval(years => %s)', col.table_name,
                       col.column_name, col.column_name, years);
    END LOOP;

    -- A document's section begins with its year: "2024#LT#1".
    UPDATE "Dokumenty" SET
        "Section" = (split_part("Section", '#', 1)::integer + years)::text
                    || substr("Section", length(split_part("Section", '#', 1)) + 1),
        "Value" = regexp_replace("Value", '(^|[^0-9])(20[0-9][0-9])($|[^0-9])',
                                 '\1' || '@@' || '\2' || '@@' || '\3', 'g')
    WHERE "Section" ~ '^[0-9]{4}#';
    UPDATE "Dokumenty" SET "Value" = (
        SELECT string_agg(CASE WHEN part ~ '^20[0-9][0-9]$'
                               THEN (part::integer + years)::text ELSE part END, '' ORDER BY n)
        FROM unnest(string_to_array("Value", '@@')) WITH ORDINALITY AS p(part, n))
    WHERE "Value" LIKE '%@@%';

    -- The stocktake named after its year is named after its new year; its committees follow.
    INSERT INTO "Spisy"
        SELECT replace(s."Nazwa", (EXTRACT(YEAR FROM s."Data rozpoczęcia")::integer - years)::text,
                       EXTRACT(YEAR FROM s."Data rozpoczęcia")::integer::text),
               s."Data rozpoczęcia", s."Czas rozpoczęcia", s."Data zakończenia", s."Czas zakończenia"
        FROM "Spisy" s
        WHERE s."Nazwa" LIKE '%' || (EXTRACT(YEAR FROM s."Data rozpoczęcia")::integer - years) || '%';
    UPDATE "Komisje" k SET "Nazwa Spisu" = replace(k."Nazwa Spisu",
            (EXTRACT(YEAR FROM s."Data rozpoczęcia")::integer - years)::text,
            EXTRACT(YEAR FROM s."Data rozpoczęcia")::integer::text)
        FROM "Spisy" s
        WHERE s."Nazwa" = k."Nazwa Spisu"
          AND s."Nazwa" LIKE '%' || (EXTRACT(YEAR FROM s."Data rozpoczęcia")::integer - years) || '%';
    DELETE FROM "Spisy" s
        WHERE s."Nazwa" LIKE '%' || (EXTRACT(YEAR FROM s."Data rozpoczęcia")::integer - years) || '%';
END
$$;

ALTER TABLE "Tavelon" ENABLE TRIGGER "Tavelon_Stempel";
