-- Running sums of the passage log, so that a report or a chart needs no pass over the whole log:
-- what each person spent (GECISHARCAMA) and how many passages each day saw per department
-- (GECISSAYISI, the department trimmed and a blank one NULL, as the charts group them). The
-- trigger below only ever inserts rows here, a difference for the new row and one for the old,
-- so a passage never waits for or conflicts with another desk because of them, and they commit
-- or roll back with the passage. A reader adds up the rows of a key and now and then replaces
-- many of them by their sum. TOPLAMDURUMU says whether the sums hold the whole log: DOLU is 1
-- once they do; ESIK is the first transaction that surely ran with the trigger, so a database
-- given the trigger later is filled from the log only when every older transaction has ended.
-- Made on opening only where the setting RunningSums is on: without it the database keeps no
-- trigger, and the reports and charts read the log itself.
CREATE TABLE GECISHARCAMA (
  ILGILIKISIKOD VARCHAR(30) CHARACTER SET WIN1254 COLLATE PXW_TURK,
  FIYAT DOUBLE PRECISION
);
CREATE INDEX GECISHARCAMA_KISI ON GECISHARCAMA (ILGILIKISIKOD);
CREATE TABLE GECISSAYISI (
  TARIH DATE,
  DEPARTMAN VARCHAR(90) CHARACTER SET WIN1254 COLLATE PXW_TURK,
  ADET INTEGER
);
CREATE INDEX GECISSAYISI_TARIH ON GECISSAYISI (TARIH);
CREATE TABLE TOPLAMDURUMU (
  ESIK BIGINT,
  DOLU SMALLINT
);
SET TERM ^ ;
CREATE TRIGGER ISLEM_TOPLAMLAR FOR ISLEM ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 0 AS
DECLARE SPENT_MOVED BOOLEAN;
DECLARE COUNT_MOVED BOOLEAN;
BEGIN
  -- An update that leaves the summed columns alone (the balance refresh) adds nothing.
  SPENT_MOVED = NOT UPDATING OR NEW.ILGILIKISIKOD IS DISTINCT FROM OLD.ILGILIKISIKOD
    OR NEW.FIYAT IS DISTINCT FROM OLD.FIYAT;
  COUNT_MOVED = NOT UPDATING OR NEW.TARIH IS DISTINCT FROM OLD.TARIH
    OR NULLIF(TRIM(NEW.DEPARTMAN), '') IS DISTINCT FROM NULLIF(TRIM(OLD.DEPARTMAN), '');
  IF (NOT INSERTING) THEN
  BEGIN
    IF (SPENT_MOVED AND OLD.ILGILIKISIKOD IS NOT NULL AND OLD.FIYAT <> 0) THEN
      INSERT INTO GECISHARCAMA (ILGILIKISIKOD, FIYAT) VALUES (OLD.ILGILIKISIKOD, -OLD.FIYAT);
    IF (COUNT_MOVED AND OLD.TARIH IS NOT NULL) THEN
      INSERT INTO GECISSAYISI (TARIH, DEPARTMAN, ADET)
        VALUES (OLD.TARIH, NULLIF(TRIM(OLD.DEPARTMAN), ''), -1);
  END
  IF (NOT DELETING) THEN
  BEGIN
    IF (SPENT_MOVED AND NEW.ILGILIKISIKOD IS NOT NULL AND NEW.FIYAT <> 0) THEN
      INSERT INTO GECISHARCAMA (ILGILIKISIKOD, FIYAT) VALUES (NEW.ILGILIKISIKOD, NEW.FIYAT);
    IF (COUNT_MOVED AND NEW.TARIH IS NOT NULL) THEN
      INSERT INTO GECISSAYISI (TARIH, DEPARTMAN, ADET)
        VALUES (NEW.TARIH, NULLIF(TRIM(NEW.DEPARTMAN), ''), 1);
  END
END^
SET TERM ; ^
