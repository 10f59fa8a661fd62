/*
 * Checks a freshly created Firebird database against the schema the program expects, and then the
 * behaviour that schema has to give: Turkish sorting and upper case, text and binary values that
 * read back unchanged, and numbering without generators. The column, index and constraint cases
 * share one database, built before the first test, and read Firebird's RDB$ system tables.
 * describeTable() turns a table's metadata into the same words as the expected lists, so a
 * difference shows as readable text. Cases that write rows build a database of their own, which
 * keeps their counts and highest numbers independent of the order of the run.
 */
#include "DatabaseCreator.h"
#include "DbRules.h"
#include "TestDatabase.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

using namespace Qt::StringLiterals;

// Expected columns in table order, one word per column: NAME:TYPE with V<n> a WIN1254/PXW_TURK
// VARCHAR of n characters, TEXT a text BLOB (also WIN1254/PXW_TURK), BLOB a binary one, I an
// INTEGER, R a floating column of either precision, F a single-precision FLOAT, DATE, TIME; a
// trailing "!" marks NOT NULL.
namespace {

// The lists are split at single spaces, so a literal continued on the next line has to end in one.
// Without it DEPARTMANI:V40BOLUMU:V40 would become a single word that matches no column, and the
// words after it would sit one place too early.
const char *const kKart
    = "SIRA:R UYENO:V30 KARTNO:I ADI:V40 SOYADI:V40 UNVANI:V40 SIRKETI:V40 DEPARTMANI:V40 "
      "BOLUMU:V40 GRUBU:V40 ADRES:V240 IL:V40 ILCE:V40 TEL:V40 CEPTEL:V40 EMAIL:V40 KANGRUBU:V40 "
      "BASTAR:DATE BITTAR:DATE SERI:V30 SNO:V30 TCKIMLIK:V11 BABAAD:V30 ANAAD:V30 DOGUMYER:V30 "
      "DOGUMTAR:DATE MEDENIHAL:V30 NIL:V30 NILCE:V30 MAHALLE:V30 KOY:V30 CILT:V30 AILESIRANO:V30 "
      "NSIRANO:V30 VERILDIGIYER:V30 VERNEDENI:V30 VARILISTAR:DATE ACIKLAMA:V400 UCRET1:R "
      "UCRET2:R UCRET3:R UCRET4:R UCRET5:R UCRET6:R RESIM:BLOB OZELNOT1:V60 OZELNOT2:V60 "
      "OZELNOT3:V60 OZELNOT4:V60 OZELNOT5:V60 OZELNOT6:V60 YAKINIAD:V30 YAKINITEL:V30 ISLEM:V30 "
      "KOOPID:V30 FAX:V30 KONTOR:V10 TETIK:V10";

// FIYAT is asked for as F, so only single precision passes there; UCRET, KALAN, YUKLENEN and
// HARCANAN are R and pass with either precision.
const char *const kIslem
    = "SIRAKOD:I TARIH:DATE ISLEMTIPI:V40 ISLEMAD:V60 KURUMKOD:V30 KURUMAD:V100 "
      "ILGILIKISIKOD:V30 KONU:TEXT ACIKLAMA:V100 ILGILIKISIAD:V100 MAIL:V40 CINSI:V60 KARGONO:V30 "
      "KARGOAD:V80 ICINDEKILER:V100 TUR1:V80 TUR2:V80 FISNO:V40 UCRET:R IRSALIYENO:V40 "
      "ADRES:V100 IL:V50 TEL:V30 FAX:V40 VERGINO:V40 VERGIDAIRESI:V80 BANKANO:I BANKAAD:V80 "
      "GORUSULENKISI:V50 GIDISTARIHI:DATE DONUSTARIHI:DATE SEYAHATFIRMASI:V80 IZINGEREKCE:V80 "
      "IZINTEL:V30 IZINADRES:V100 AVANSTIPI:V40 AVANSODEMETIPI:V50 UNVANI:V80 ADI:V50 "
      "SOYADI:V80 UYEKOD:V30 GIZLILIK:V50 EVRAKTURU:V50 GELISSAAT:TIME CIKISSAAT:TIME "
      "OGUNADI:V90 BOLUMADI:V90 GRUBU:V90 DEPARTMAN:V90 SIRKETI:V90 PARMAKIZINO:V20 FIYAT:F "
      "KALAN:R YUKLENEN:R HARCANAN:R";

// BLGLKODU combines two marks: R! stands for a floating column of either precision that refuses
// null.
const char *const kKooperatif
    = "BLGLKODU:R! UNVANI:V80 ADI_SOYADI:V40 TEL1:V15 TEL2:V15 FAX:V15 VERGI_DR:V20 "
      "VERGI_NO:V20 ADRESI:V150 TCKIMLIK:V30 DOGYER:V60 DOGTAR:DATE VERGIDAIRE:DATE VERGINO:V60 "
      "ODA:V50 TEL:V40 TEL3:V30 CEP:V40 EMAIL:V30 RESIM:BLOB REGISTER:V100 AKTIF:I FAIZORANI:R "
      "FAIZTIPI:V30 OPSIYONGUN:I SAYAC:I LOGO:TEXT";

// RESIM is a text BLOB here, while KART and KOOPERATIF hold a binary one under the same name.
// SMALLINT is written out because typeWord() has no short word for it.
const char *const kPersonel
    = "SIRA:I AD:V60 SOYAD:V60 BABAAD:V80 SICILNO:V80 ADRES1:V100 ADRES2:V80 CEPTEL:I TEL1:I "
      "TEL2:I FAX:I EMAIL:V60 BANKAAD:V80 HESAPNO:V60 ACIKLAMA:V100 KULLANICI:V60 PAROLA:V60 "
      "TCKIMLIK:V20 OGDURUMU:V30 UYRUGU:V20 ISTIHDAM:V30 RESIM:TEXT YETKI:SMALLINT";

// Maps a RDB$FIELD_TYPE code to its word in the lists. The length counts only for the two
// character types and the sub type only for BLOBs: 37 with length 40 gives V40, 261 with sub type
// 1 gives TEXT. No expected list contains the word D; describeTable() rewrites it to R where a
// floating column of either precision is asked for.
QString typeWord(int type, int subType, int length)
{
    switch (type) {
    case 7:
        return u"SMALLINT"_s;
    case 8:
        return u"I"_s;
    case 10:
        return u"F"_s;
    case 27:
        return u"D"_s;
    case 12:
        return u"DATE"_s;
    case 13:
        return u"TIME"_s;
    case 14:
        return u"CHAR%1"_s.arg(length);
    case 16:
        return u"BIGINT"_s;
    case 35:
        return u"TIMESTAMP"_s;
    case 37:
        return u"V%1"_s.arg(length);
    case 261:
        return subType == 1 ? u"TEXT"_s : u"BLOB"_s;
    }
    // A code not handled above still yields a word, for instance 23 gives TYPE23, so the
    // comparison fails and shows the number instead of dropping the column.
    return u"TYPE%1"_s.arg(type);
}

// The table's columns in the notation above, as the database describes them. A character column
// in another character set or collation carries it in brackets, so the comparison shows it.
QStringList describeTable(const QSqlDatabase &db, const QString &table, const QStringList &expected)
{
    QSqlQuery q(db);
    // Each column takes its type from the domain behind it (RDB$FIELD_SOURCE), while collation and
    // null flag may be set on the column itself, which is why the column's value comes first in
    // both COALESCE calls. Collation numbers are unique only within one character set, so that
    // join needs both ids. The outer joins keep columns without a character set, such as integers
    // and dates, in the result. TRIM removes the padding of the system tables' fixed-length names.
    q.prepare(uR"(
        SELECT TRIM(RF.RDB$FIELD_NAME), F.RDB$FIELD_TYPE, F.RDB$FIELD_SUB_TYPE,
               F.RDB$CHARACTER_LENGTH, TRIM(CS.RDB$CHARACTER_SET_NAME),
               TRIM(CO.RDB$COLLATION_NAME), COALESCE(RF.RDB$NULL_FLAG, F.RDB$NULL_FLAG, 0)
        FROM RDB$RELATION_FIELDS RF
        JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE
        LEFT JOIN RDB$CHARACTER_SETS CS ON CS.RDB$CHARACTER_SET_ID = F.RDB$CHARACTER_SET_ID
        LEFT JOIN RDB$COLLATIONS CO ON CO.RDB$CHARACTER_SET_ID = F.RDB$CHARACTER_SET_ID
             AND CO.RDB$COLLATION_ID = COALESCE(RF.RDB$COLLATION_ID, F.RDB$COLLATION_ID)
        WHERE RF.RDB$RELATION_NAME = ?
        ORDER BY RF.RDB$FIELD_POSITION)"_s);
    q.addBindValue(table);
    // A failed query is only logged; the list then stays empty, and the comparison in columns()
    // fails on it.
    if (!q.exec())
        qWarning() << q.lastError().text();
    QStringList words;
    while (q.next()) {
        const int type = q.value(1).toInt();
        QString word = q.value(0).toString() + u':'
                       + typeWord(type, q.value(2).toInt(), q.value(3).toInt());
        // Binary BLOBs and numbers have no character set to check, so only CHAR, VARCHAR and text
        // BLOBs are tested. A column ADI of 40 characters in UTF8 would come out as
        // ADI:V40[UTF8/UTF8] and so differ from ADI:V40.
        const bool character = type == 37 || type == 14 || (type == 261 && q.value(2).toInt() == 1);
        if (character
            && (q.value(4).toString() != u"WIN1254"_s || q.value(5).toString() != u"PXW_TURK"_s))
            word += u"[%1/%2]"_s.arg(q.value(4).toString(), q.value(5).toString());
        // The mark goes on last, after any brackets, because the expected words carry it at the
        // very end.
        if (q.value(6).toInt() == 1)
            word += u'!';
        // Either precision is right where any floating column is asked for.
        const int i = int(words.size());
        // The word is not yet in the list, so i is the position of the column being described, and
        // its counterpart is found by position, not by name. With BLGLKODU:R! expected, both
        // BLGLKODU:F! and BLGLKODU:D! become BLGLKODU:R!. The pattern is anchored at the end, so a
        // type such as DATE is left alone. Where F is expected nothing is rewritten, and a double
        // precision column still shows as D.
        if (i < expected.size() && expected.at(i).section(u':', 1).startsWith(u'R'))
            word.replace(QRegularExpression(u":[FD](!?)$"_s), u":R\\1"_s);
        words << word;
    }
    return words;
}

} // namespace

// Qt Test runs the private slots in the order they are declared, and a slot ending in _data
// supplies the rows for the slot of the same name. A new case has to be declared here to run at
// all.
class TestDatabaseCreation : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void createsEveryTable();
    void refusesExistingFile();
    void columns_data();
    void columns();
    void indexes_data();
    void indexes();
    void noKeysTriggersOrGenerators();
    void turkishSorting();
    void turkishTextRoundTrips_data();
    void turkishTextRoundTrips();
    void textOutsideTheCharacterSetIsRefused();
    void binaryBlobSurvives();
    void nextNumber_data();
    void nextNumber();
    void wholeNumberInFilterText_data();
    void wholeNumberInFilterText();

private:
    // One database for the cases that only read the schema.
    std::unique_ptr<TestDatabase> m_schema;
};

// Qt Test calls this once before the other slots and skips them all if it fails, so the cases that
// dereference m_schema can rely on a valid database.
void TestDatabaseCreation::initTestCase()
{
    m_schema = std::make_unique<TestDatabase>();
    QVERIFY2(m_schema->isValid(), qPrintable(m_schema->errorText()));
}

// Counts the relations that are not Firebird's own, so the number has to change with each table
// added or removed; a view would be counted as well. It covers more than columns_data() lists, for
// example the journal TERMINALKAYIT.
void TestDatabaseCreation::createsEveryTable()
{
    TestDatabase t;
    QVERIFY2(t.isValid(), qPrintable(t.errorText()));
    QCOMPARE(t.scalar(u"SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$SYSTEM_FLAG = 0"_s).toInt(),
             20);
}

// TestDatabase has already put a database at t.path(), so create() is pointed at an occupied path.
// Checking the message as well as the false result keeps a failure for another reason, such as a
// refused login, from passing as the right one.
void TestDatabaseCreation::refusesExistingFile()
{
    TestDatabase t;
    QVERIFY(t.isValid());
    QString error;
    QVERIFY(!DatabaseCreator::create(t.path(), u"SYSDBA"_s, u"x"_s, &error));
    QVERIFY(error.contains(u"zaten var"_s));
    QVERIFY(t.exec(u"INSERT INTO KART (SIRA) VALUES (1)"_s)); // the first database still works
}

// Each row pairs a table with its words in column order. A column added in the middle of a table
// therefore belongs at the same place here, not at the end of the list.
void TestDatabaseCreation::columns_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("expected");
    QTest::newRow("KART") << u"KART"_s << QString::fromLatin1(kKart);
    QTest::newRow("ISLEM") << u"ISLEM"_s << QString::fromLatin1(kIslem);
    QTest::newRow("OGUNTANIM")
        << u"OGUNTANIM"_s
        << u"SIRA:I OGUNADI:V30 BASLAMA:TIME BITIS:TIME TUTAR:R TUTAR1:R TUTAR2:R TUTAR3:R"_s;
    QTest::newRow("HAKEDIS") << u"HAKEDIS"_s
                             << u"SIRA:I KARTID:I BASTAR:DATE BITTAR:DATE OGUNADI:V30 TUTAR:R "
                                "MIKTAR:I BASSAAT:TIME BITSAAT:TIME TUTAR1:R TUTAR2:R TUTAR3:R"_s;
    QTest::newRow("KONTORHAKKI") << u"KONTORHAKKI"_s
                                 << u"TARIH:DATE KONTOR:I KARTID:I TARIHB:DATE"_s;
    QTest::newRow("PARAYUKLEME")
        << u"PARAYUKLEME"_s
        << u"SIRA:I KARTID:I KARTNO:I ADSOYAD:V150 TARIH:DATE FIYATI:R TARIH2:DATE"_s;
    QTest::newRow("DURUM") << u"DURUM"_s
                           << u"SIRA:I KARTID:I PERSONELNO:I ADSOYAD:V120 KURUMU:V80 "
                              "DEPARTMANI:V80 GRUBU:V80 PARMAKNO:I GIRIS:TIME CIKIS:TIME "
                              "KALAN:TIME TOPLAMSAAT:TIME ACIKLAMA:V100 TARIH:DATE"_s;
    QTest::newRow("SIRKETTANIM") << u"SIRKETTANIM"_s << u"SIRA:I ADI:V70 ACIKLAMA:V120"_s;
    QTest::newRow("DEPARTMANTANIM") << u"DEPARTMANTANIM"_s << u"SIRA:I ADI:V80 ACIKLAMA:V140"_s;
    QTest::newRow("BOLUMTANIM") << u"BOLUMTANIM"_s << u"SIRA:I ADI:V80 ACIKLAMA:V140"_s;
    QTest::newRow("GRUPTANIM") << u"GRUPTANIM"_s << u"SIRA:I GRUPAD:V80 ACIKLAMA:V90"_s;
    QTest::newRow("BAGLANTI") << u"BAGLANTI"_s
                              << u"SIRA:I CIHAZNO:I CIHAZADI:V120 CONNECTED:V20 BAGTIP:V60 "
                                 "IPADRES:V50 IPPORT:V60 MAKINENO:I PORTNO:V60 BAUDRATE:I "
                                 "PERSONELSAYISI:I ACIKLAMA:V100 DURUMU:V60 CPORT:V30 "
                                 "PASSWORD:V50 BAGLANTITIPI:I"_s;
    QTest::newRow("KOOPERATIF") << u"KOOPERATIF"_s << QString::fromLatin1(kKooperatif);
    QTest::newRow("PERSONEL") << u"PERSONEL"_s << QString::fromLatin1(kPersonel);
    QTest::newRow("SMSCONNECT") << u"SMSCONNECT"_s
                                << u"SIRA:I KULLANICI:V20 SIFRE:V20 CLIENT:V20 ORGIN:V40"_s;
    QTest::newRow("TEMPSMS") << u"TEMPSMS"_s
                             << u"SIRA:I UYENO:V30 AD:V30 SOYAD:V30 CEPTEL:V30 GRUBU:V30 SMS:V30 "
                                "GOREVI:V30 DURUMU:V30 DEGER1:V30 DEGER2:V30 DEGER3:V30 "
                                "DEGER4:V30 ACIKLAMA:V200"_s;
}

// Both sides are joined into one string before the comparison, so a failure reports the two column
// lists in words rather than a differing list index. A table that does not exist gives an empty
// list and fails too.
void TestDatabaseCreation::columns()
{
    QFETCH(QString, table);
    QFETCH(QString, expected);
    TestDatabase &t = *m_schema;
    const QStringList want = expected.split(u' ');
    QCOMPARE(describeTable(t.db(), table, want).join(u' '), want.join(u' '));
}

void TestDatabaseCreation::indexes_data()
{
    QTest::addColumn<QString>("index");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("fields");
    QTest::addColumn<bool>("descending");
    // The index name serves twice, as the label of the row in the test output and as the value
    // looked up in RDB$INDICES.
    auto row = [](const char *index, const QString &table, const QString &fields, bool desc) {
        QTest::newRow(index) << QString::fromLatin1(index) << table << fields << desc;
    };
    row("KART_UYENO", u"KART"_s, u"UYENO"_s, false);
    row("KART_ADI", u"KART"_s, u"ADI"_s, false);
    row("KART_SOYADI", u"KART"_s, u"SOYADI"_s, false);
    row("KART_KARTNO", u"KART"_s, u"KARTNO"_s, false);
    row("KART_SIRA", u"KART"_s, u"SIRA"_s, false);
    row("ISLEM_TARIH", u"ISLEM"_s, u"TARIH"_s, false);
    // A Firebird index is read in one direction only, so ascending and descending are different
    // indexes and the direction is part of what is checked.
    row("ISLEM_SIRAKOD", u"ISLEM"_s, u"SIRAKOD"_s, true);
    row("ISLEM_KISI_GIDIS_SAAT", u"ISLEM"_s, u"ILGILIKISIKOD,GIDISTARIHI,GELISSAAT"_s, true);
    row("KONTORHAKKI_TARIH", u"KONTORHAKKI"_s, u"KARTID,TARIH"_s, false);
    row("DURUM_PARMAKNO", u"DURUM"_s, u"PARMAKNO,GIRIS"_s, false);
    row("SIRKETTANIM_ADI", u"SIRKETTANIM"_s, u"ADI"_s, false);
    row("DEPARTMANTANIM_ADI", u"DEPARTMANTANIM"_s, u"ADI"_s, false);
    row("BOLUMTANIM_ADI", u"BOLUMTANIM"_s, u"ADI"_s, false);
    // The names do not always repeat the column: this index is called GRUPTANIM_ADI but lies on
    // GRUPAD.
    row("GRUPTANIM_ADI", u"GRUPTANIM"_s, u"GRUPAD"_s, false);
}

// The query returns one row for each column of the index, in key order. ISLEM_KISI_GIDIS_SAAT
// gives three rows, joined to ILGILIKISIKOD,GIDISTARIHI,GELISSAAT, so a changed order fails as
// surely as a lacking column. An index that does not exist returns no rows and fails at the last
// comparison, since the joined text is then empty.
void TestDatabaseCreation::indexes()
{
    QFETCH(QString, index);
    QFETCH(QString, table);
    QFETCH(QString, fields);
    QFETCH(bool, descending);
    TestDatabase &t = *m_schema;
    QSqlQuery q(t.db());
    q.prepare(u"SELECT TRIM(I.RDB$RELATION_NAME), COALESCE(I.RDB$INDEX_TYPE, 0), "
              "COALESCE(I.RDB$UNIQUE_FLAG, 0), TRIM(S.RDB$FIELD_NAME) "
              "FROM RDB$INDICES I JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = I.RDB$INDEX_NAME "
              "WHERE I.RDB$INDEX_NAME = ? ORDER BY S.RDB$FIELD_POSITION"_s);
    q.addBindValue(index);
    QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
    QStringList segments;
    while (q.next()) {
        QCOMPARE(q.value(0).toString(), table);
        QCOMPARE(q.value(1).toInt() == 1, descending);
        QCOMPARE(q.value(2).toInt(), 0); // never unique
        segments << q.value(3).toString();
    }
    QCOMPARE(segments.join(u','), fields);
}

// Looks at the whole schema instead of one table. LIST joins the names it finds with commas, so
// one comparison catches both a lacking index or trigger and an additional one, and the failure
// shows its name.
void TestDatabaseCreation::noKeysTriggersOrGenerators()
{
    TestDatabase &t = *m_schema;
    // NOT NULL of KOOPERATIF.BLGLKODU is the only constraint a table may carry; the lease on the
    // terminals keys its one row, which two processes must never both insert.
    QCOMPARE(t.scalar(u"SELECT COUNT(*) FROM RDB$RELATION_CONSTRAINTS C "
                      "JOIN RDB$RELATIONS R ON R.RDB$RELATION_NAME = C.RDB$RELATION_NAME "
                      "WHERE R.RDB$SYSTEM_FLAG = 0 AND C.RDB$CONSTRAINT_TYPE <> 'NOT NULL'"
                      " AND R.RDB$RELATION_NAME <> 'TERMINALKIRASI'"_s)
                 .toInt(),
             0);
    // The one unique index is the passage journal's (the program's own table): the same
    // terminal record must never be journaled twice. The lease's primary key is left aside.
    QCOMPARE(t.scalar(u"SELECT LIST(TRIM(I.RDB$INDEX_NAME)) FROM RDB$INDICES I "
                      "JOIN RDB$RELATIONS R ON R.RDB$RELATION_NAME = I.RDB$RELATION_NAME "
                      "WHERE R.RDB$SYSTEM_FLAG = 0 AND I.RDB$UNIQUE_FLAG = 1"
                      " AND R.RDB$RELATION_NAME <> 'TERMINALKIRASI'"_s)
                 .toString(),
             u"TERMINALKAYIT_SERINO"_s);
    // The one trigger posts the passage event and writes nothing.
    QCOMPARE(t.scalar(u"SELECT LIST(TRIM(RDB$TRIGGER_NAME)) FROM RDB$TRIGGERS"
                      " WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"_s)
                 .toString(),
             u"ISLEM_BILDIR"_s);
    // With no generators in the schema, new numbers have to be worked out from the rows already
    // there, which is what the nextNumber() cases below test.
    QCOMPARE(t.scalar(
                  u"SELECT COUNT(*) FROM RDB$GENERATORS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"_s)
                 .toInt(),
             0);
}

void TestDatabaseCreation::turkishSorting()
{
    TestDatabase t;
    QVERIFY2(t.isValid(), qPrintable(t.errorText()));
    // Byte or code point order would put Ç, İ, Ö, Ş, Ü after Z and ı after every Latin letter.
    const QStringList turkish = {u"Cem"_s,   u"Çağla"_s, u"Gül"_s,   u"Ğülten"_s,
                                 u"Hasan"_s, u"Ilgaz"_s, u"ırmak"_s, u"iclal"_s,
                                 u"İpek"_s,  u"Oya"_s,   u"Ömer"_s,  u"Sema"_s,
                                 u"Şule"_s,  u"Uğur"_s,  u"Ümit"_s,  u"Zeki"_s};
    // The shuffle is fixed, so each run inserts the same sequence: reversed and rotated by five it
    // starts Ömer, Oya, İpek and ends Uğur, Şule, Sema. Rows returned in the order of insertion,
    // or in its reverse, could not pass for sorted ones.
    QStringList shuffled = turkish;
    std::reverse(shuffled.begin(), shuffled.end());
    std::rotate(shuffled.begin(), shuffled.begin() + 5, shuffled.end());
    int sira = 0;
    for (const QString &name : std::as_const(shuffled))
        QVERIFY(t.exec(u"INSERT INTO KART (SIRA, ADI) VALUES (?, ?)"_s, {++sira, name}));
    QSqlQuery q(t.db());
    // No COLLATE clause is given on purpose of the test: the order has to come from the collation
    // of the column itself.
    QVERIFY(q.exec(u"SELECT ADI FROM KART ORDER BY ADI"_s));
    QStringList sorted;
    while (q.next())
        sorted << q.value(0).toString();
    QCOMPARE(sorted, turkish);
}

// The same text goes through a VARCHAR and a text BLOB because the two come back as different
// types and are decoded in different ways.
void TestDatabaseCreation::turkishTextRoundTrips_data()
{
    QTest::addColumn<QString>("column");
    QTest::newRow("VARCHAR ACIKLAMA") << u"ACIKLAMA"_s;
    QTest::newRow("text BLOB KONU") << u"KONU"_s;
}

void TestDatabaseCreation::turkishTextRoundTrips()
{
    QFETCH(QString, column);
    TestDatabase t;
    QVERIFY2(t.isValid(), qPrintable(t.errorText()));
    // The sample holds the letters in which WIN1254 differs from Latin-1 (ğ, ı, ş and their
    // capitals) and the euro sign, so a column or connection in the wrong character set would
    // change or refuse it.
    const QString text = u"Giriş İzni Verildi Teşekkürler: ğüşıöç ĞÜŞİÖÇ €"_s;
    // A column name cannot be bound as a parameter, so it is put into the statement text; the
    // value itself stays bound.
    QVERIFY(t.exec(u"INSERT INTO ISLEM (SIRAKOD, %1) VALUES (1, ?)"_s.arg(column), {text}));
    const QVariant back = t.scalar(u"SELECT %1 FROM ISLEM WHERE SIRAKOD = 1"_s.arg(column));
    // A text BLOB comes back as UTF-8 bytes.
    const QString read = back.typeId() == QMetaType::QByteArray
                             ? QString::fromUtf8(back.toByteArray())
                             : back.toString();
    QCOMPARE(read, text);
    // Upper case on the column follows Turkish rules: i → İ, ı → I.
    QVERIFY(t.exec(u"UPDATE ISLEM SET ILGILIKISIAD = ? WHERE SIRAKOD = 1"_s, {u"ılgın iclal"_s}));
    QCOMPARE(t.scalar(u"SELECT UPPER(ILGILIKISIAD) FROM ISLEM WHERE SIRAKOD = 1"_s).toString(),
             u"ILGIN İCLAL"_s);
}

// Preparing has to succeed and only executing may fail, because the characters are converted when
// the bound value is used. The count of zero shows that no row was stored with substitute
// characters in their place.
void TestDatabaseCreation::textOutsideTheCharacterSetIsRefused()
{
    TestDatabase t;
    QVERIFY2(t.isValid(), qPrintable(t.errorText()));
    QSqlQuery q(t.db());
    QVERIFY(q.prepare(u"INSERT INTO KART (SIRA, ADI) VALUES (1, ?)"_s));
    q.addBindValue(u"漢字"_s);
    QVERIFY(!q.exec());
    QVERIFY2(q.lastError().text().contains(u"transliterate"_s, Qt::CaseInsensitive),
             qPrintable(q.lastError().text()));
    QCOMPARE(t.scalar(u"SELECT COUNT(*) FROM KART"_s).toInt(), 0);
}

// 300 rounds of 256 bytes make 76,800, more than the 65,535 a 16-bit segment length can express,
// so the value has to be written and read in pieces. Every byte value occurs, zero included, so a
// cut at a zero byte or a character set conversion would show.
void TestDatabaseCreation::binaryBlobSurvives()
{
    TestDatabase t;
    QVERIFY2(t.isValid(), qPrintable(t.errorText()));
    QByteArray bytes;
    for (int round = 0; round < 300; ++round) // bigger than one BLOB segment
        for (int b = 0; b < 256; ++b)
            bytes.append(char(b));
    QVERIFY(t.exec(u"INSERT INTO KART (SIRA, RESIM) VALUES (1, ?)"_s, {bytes}));
    QCOMPARE(t.scalar(u"SELECT RESIM FROM KART WHERE SIRA = 1"_s).toByteArray(), bytes);
}

// The rows tell the highest number plus one apart from other rules: 41 followed by 7 gives 42, not
// 8, and 1 and 5 give 6, so the gap is not filled. An empty table starts at 1. The qint64 casts
// are needed because Qt Test wants the exact type of the column.
void TestDatabaseCreation::nextNumber_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QVariantList>("existing");
    QTest::addColumn<qint64>("expected");
    QTest::newRow("empty ISLEM") << u"ISLEM"_s << u"SIRAKOD"_s << QVariantList{} << qint64(1);
    QTest::newRow("ISLEM out of order")
        << u"ISLEM"_s << u"SIRAKOD"_s << QVariantList{41, 7} << qint64(42);
    QTest::newRow("empty KART") << u"KART"_s << u"SIRA"_s << QVariantList{} << qint64(1);
    // 1234567 has seven digits; a detour through text with the usual six significant digits would
    // make it 1.23457e+06 and lose the last one.
    QTest::newRow("KART floating SIRA")
        << u"KART"_s << u"SIRA"_s << QVariantList{3.0, 1234567.0, 12.0} << qint64(1234568);
    QTest::newRow("KOOPERATIF") << u"KOOPERATIF"_s << u"BLGLKODU"_s << QVariantList{1.0, 2.0}
                                << qint64(3);
    QTest::newRow("BAGLANTI with a gap")
        << u"BAGLANTI"_s << u"SIRA"_s << QVariantList{1, 5} << qint64(6);
}

void TestDatabaseCreation::nextNumber()
{
    QFETCH(QString, table);
    QFETCH(QString, column);
    QFETCH(QVariantList, existing);
    QFETCH(qint64, expected);
    TestDatabase t;
    QVERIFY2(t.isValid(), qPrintable(t.errorText()));
    // Only the number column is filled, which works as long as the tables used here have no other
    // NOT NULL column.
    for (const QVariant &value : std::as_const(existing))
        QVERIFY(t.exec(u"INSERT INTO %1 (%2) VALUES (?)"_s.arg(table, column), {value}));
    QString error;
    QCOMPARE(DbRules::nextNumber(t.db(), table, column, &error), expected);
    QVERIFY(error.isEmpty());
}

// Both large samples fit exactly into single precision as well: 12345678 is below 2^24 = 16777216,
// and 3000000000 is a multiple of 256, the step between floats of that size. The precision of
// KART.SIRA therefore does not decide the result, only the way the number is written.
void TestDatabaseCreation::wholeNumberInFilterText_data()
{
    QTest::addColumn<double>("sira");
    QTest::addColumn<QString>("text");
    QTest::newRow("small") << 3.0 << u"3"_s;
    QTest::newRow("beyond float exponent notation") << 12345678.0 << u"12345678"_s;
    QTest::newRow("beyond 32 bits") << 3000000000.0 << u"3000000000"_s;
}

void TestDatabaseCreation::wholeNumberInFilterText()
{
    QFETCH(double, sira);
    QFETCH(QString, text);
    TestDatabase t;
    QVERIFY2(t.isValid(), qPrintable(t.errorText()));
    QVERIFY(t.exec(u"INSERT INTO KART (SIRA) VALUES (?)"_s, {sira}));
    // The number travels through the column first, so wholeNumberText() gets the variant the
    // driver really returns, not one built by the test.
    const QString number = DbRules::wholeNumberText(t.scalar(u"SELECT SIRA FROM KART"_s));
    QCOMPARE(u"KARTID = %1"_s.arg(number), u"KARTID = %1"_s.arg(text));
    // A value that is not there gives empty text rather than 0, which a filter would take for a
    // real number.
    QCOMPARE(DbRules::wholeNumberText(QVariant()), QString());
}

QTEST_GUILESS_MAIN(TestDatabaseCreation)
#include "tst_database.moc"
