#include "EmulatorHost.h"
#include "TestDatabase.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSqlQuery>
#include <QTest>

using namespace Qt::StringLiterals;

// `velindo --apply-site` and `--export-site` in the real program, on real databases: an empty
// database brought to a passing identification at an emulated terminal, bad files refused
// whole, a second application that changes nothing, and a site copied through its export.
class TestSiteFile : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void emptyDatabaseToAPassage();
    void badFileWritesNothing_data();
    void badFileWritesNothing();
    void secondApplicationChangesNothing();
    void changedFileChangesOnlyWhatDiffers();
    void exportAppliedToEmptyDatabaseGivesSameRows();
    void keyHeldTwiceByTheDatabaseIsRefused();

private:
    struct Run
    {
        int code = -1;
        QString out;
        QString err;
    };
    // Runs the program on `db` with its own connection closed (one process at a time may open
    // the file through the embedded engine).
    static Run run(TestDatabase &db, const QStringList &arguments);
    QString writeFile(const QByteArray &bytes, const QString &name = u"site.json"_s);
    // Every row of the tables a site file fills, every column but the blobs, in a fixed order.
    static QString rows(TestDatabase &db);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TestDatabase> m_db;
};

namespace {

const QString kExample = QStringLiteral(VELINDO_SOURCE_DIR "/docs/site-example.json");

QJsonObject exampleSite()
{
    QFile file(kExample);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

QByteArray json(const QJsonObject &o)
{
    return QJsonDocument(o).toJson();
}

// The example with one value of one list's row (or of the institution) replaced.
QByteArray exampleWith(const QString &section, int index, const QString &key,
                       const QJsonValue &value)
{
    QJsonObject site = exampleSite();
    if (index < 0) {
        QJsonObject object = site.value(section).toObject();
        object.insert(key, value);
        site.insert(section, object);
    } else {
        QJsonArray list = site.value(section).toArray();
        QJsonObject object = list.at(index).toObject();
        object.insert(key, value);
        list.replace(index, object);
        site.insert(section, list);
    }
    return json(site);
}

} // namespace

void TestSiteFile::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_db = std::make_unique<TestDatabase>();
    QVERIFY2(m_db->isValid(), qPrintable(m_db->errorText()));
}

void TestSiteFile::cleanup()
{
    m_db.reset();
    m_dir.reset();
}

TestSiteFile::Run TestSiteFile::run(TestDatabase &db, const QStringList &arguments)
{
    db.db().close();
    QProcess process;
    process.start(qEnvironmentVariable("VELINDO_TEST_BINARY_DIR") + u"/src/app/velindo"_s,
                  QStringList{u"--settings"_s, db.settingsFile()} + arguments);
    Run result;
    if (process.waitForFinished(120000) && process.exitStatus() == QProcess::NormalExit)
        result.code = process.exitCode();
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    db.db().open();
    return result;
}

QString TestSiteFile::writeFile(const QByteArray &bytes, const QString &name)
{
    const QString path = m_dir->filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return QString();
    return path;
}

QString TestSiteFile::rows(TestDatabase &db)
{
    QStringList result;
    const QStringList tables{u"KOOPERATIF"_s,  u"BAGLANTI"_s,       u"OGUNTANIM"_s,
                             u"SIRKETTANIM"_s, u"DEPARTMANTANIM"_s, u"BOLUMTANIM"_s,
                             u"GRUPTANIM"_s,   u"KART"_s,           u"HAKEDIS"_s};
    for (const QString &table : tables) {
        QSqlQuery columns(db.db());
        columns.prepare(u"SELECT TRIM(RF.RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS RF"
                        " JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE"
                        " WHERE RF.RDB$RELATION_NAME = ? AND F.RDB$FIELD_TYPE <> 261"
                        " ORDER BY RF.RDB$FIELD_POSITION"_s);
        columns.addBindValue(table);
        if (!columns.exec())
            return u"cannot read the columns of "_s + table;
        QStringList names;
        while (columns.next())
            names << columns.value(0).toString();
        QSqlQuery query(db.db());
        if (!query.exec(u"SELECT %1 FROM %2 ORDER BY %1"_s.arg(names.join(u", "_s), table)))
            return u"cannot read "_s + table;
        while (query.next()) {
            QStringList values;
            for (int i = 0; i < names.size(); ++i)
                values << (query.isNull(i) ? u"∅"_s : query.value(i).toString());
            result << table + u": "_s + values.join(u'|');
        }
    }
    return result.join(u'\n');
}

void TestSiteFile::emptyDatabaseToAPassage()
{
    EmulatorHost emulator;
    QString error;
    QVERIFY2(emulator.start({{u"zk"_s, u"zk"_s, QHostAddress::LocalHost, 0}},
                            m_dir->filePath(u"state.json"_s), &error),
             qPrintable(error));
    const QDate today = QDate::currentDate();
    QJsonObject site = exampleSite();
    QJsonArray terminals = site.value(u"terminals"_s).toArray();
    QJsonObject entry = terminals.at(0).toObject();
    entry.insert(u"address"_s, u"127.0.0.1"_s);
    entry.insert(u"port"_s, int(emulator.port()));
    site.insert(u"terminals"_s, QJsonArray{entry});
    QJsonObject account = site.value(u"accounts"_s).toArray().at(0).toObject();
    account.insert(u"start"_s, u"00:00"_s);
    account.insert(u"end"_s, u"23:59:59"_s);
    site.insert(u"accounts"_s, QJsonArray{account});
    QJsonObject person = site.value(u"persons"_s).toArray().at(0).toObject();
    person.insert(u"startDate"_s, today.addDays(-1).toString(u"dd.MM.yyyy"_s));
    person.insert(u"endDate"_s, today.addDays(1).toString(u"dd.MM.yyyy"_s));
    person.insert(u"allowances"_s,
                  QJsonArray{QJsonObject{{u"account"_s, account.value(u"name"_s)},
                                         {u"from"_s, today.toString(u"dd.MM.yyyy"_s)},
                                         {u"to"_s, today.toString(u"dd.MM.yyyy"_s)},
                                         {u"perDay"_s, 1}}});
    site.insert(u"persons"_s, QJsonArray{person});
    const QString file = writeFile(json(site));

    const Run applied = run(*m_db, {u"--apply-site"_s, file});
    QVERIFY2(applied.code == 0, qPrintable(applied.err));

    PresentRequest presented;
    presented.user = QString::number(person.value(u"number"_s).toInt());
    presented.setTime(QDateTime::currentDateTime().addSecs(-60));
    QVERIFY(emulator.present(0, presented));
    const Run polled = run(*m_db, {u"--poll-once"_s});
    QVERIFY2(polled.code == 0, qPrintable(polled.err));
    QCOMPARE(polled.out.count(u'\n'), 1);
    QVERIFY2(polled.out.contains(u"\tGiriş\t101\tMehmet Öztürk\tGiriş İzni Verildi Teşekkürler"_s),
             qPrintable(polled.out));
    QCOMPARE(m_db->scalar(u"SELECT LIST(ACIKLAMA || '/' || OGUNADI || '/' || TUR1) FROM ISLEM"_s)
                 .toString(),
             u"Giriş İzni Verildi Teşekkürler/Tuvalet/Giriş Turnikesi"_s);
    QCOMPARE(emulator.signalLines(0),
             QStringList{u"opened SignalState(1,0) SignalCode(0) SignalState(1,1)"_s});
}

void TestSiteFile::badFileWritesNothing_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("named");
    const QString name41(41, u'ş');
    QTest::newRow("unknown key") << exampleWith(u"terminals"_s, 1, u"colour"_s, u"red"_s)
                                 << QStringList{u"$.terminals[1].colour: bilinmeyen anahtar"_s};
    QTest::newRow("unknown top-level key") << json([] {
        QJsonObject s = exampleSite();
        s.insert(u"terminal"_s, QJsonArray());
        return s;
    }()) << QStringList{u"$.terminal: bilinmeyen anahtar"_s};
    QTest::newRow("number as text")
        << exampleWith(u"terminals"_s, 0, u"slot"_s, u"1"_s)
        << QStringList{u"$.terminals[0].slot: tam sayı olmalı, metin verilmiş"_s};
    QTest::newRow("text as number") << exampleWith(u"persons"_s, 0, u"firstName"_s, 7)
                                    << QStringList{u"$.persons[0].firstName: metin olmalı"_s};
    QTest::newRow("list as object") << json([] {
        QJsonObject s = exampleSite();
        s.insert(u"accounts"_s, QJsonObject());
        return s;
    }()) << QStringList{u"$.accounts: liste olmalı, nesne verilmiş"_s};
    QTest::newRow("fraction for a whole number")
        << exampleWith(u"persons"_s, 0, u"number"_s, 101.5)
        << QStringList{u"$.persons[0].number: 1 ile 2147483647 arasında"_s};
    QTest::newRow("slot 9") << exampleWith(u"terminals"_s, 1, u"slot"_s, 9)
                            << QStringList{u"$.terminals[1].slot: 1 ile 8 arasında"_s};
    for (const char *address : {"300.1.2.3", "127.1", "turnike.local", "COM10", ""})
        QTest::addRow("address \"%s\"", address)
            << exampleWith(u"terminals"_s, 0, u"address"_s, QString::fromLatin1(address))
            << QStringList{u"$.terminals[0].address: bir IP adresi"_s};
    QTest::newRow("two terminals on one slot")
        << exampleWith(u"terminals"_s, 1, u"slot"_s, 1)
        << QStringList{u"$.terminals[1]: Terminal 1 dosyada iki kez var (ilki $.terminals[0])"_s};
    QTest::newRow("unknown family")
        << exampleWith(u"terminals"_s, 0, u"family"_s, u"zksoftware"_s)
        << QStringList{u"$.terminals[0].family: \"zksoftware\" olamaz"_s};
    QTest::newRow("41-character first name")
        << exampleWith(u"persons"_s, 0, u"firstName"_s, name41)
        << QStringList{u"$.persons[0].firstName: 41 karakter; KART.ADI sütunu en çok 40"_s};
    QTest::newRow("41-character manager")
        << exampleWith(u"institution"_s, -1, u"manager"_s, name41)
        << QStringList{u"$.institution.manager: 41 karakter; KOOPERATIF.ADI_SOYADI sütunu"_s};
    QTest::newRow("company fits its definition but not the person")
        << exampleWith(u"persons"_s, 0, u"company"_s, name41)
        << QStringList{u"$.persons[0].company: 41 karakter; KART.SIRKETI sütunu en çok 40"_s};
    QTest::newRow("31-character backup folder")
        << exampleWith(u"institution"_s, -1, u"backupFolder"_s, u"/"_s + QString(30, u'a'))
        << QStringList{u"$.institution.backupFolder: 31 karakter; KOOPERATIF.TEL3"_s};
    QTest::newRow("character outside the database's set")
        << exampleWith(u"persons"_s, 0, u"lastName"_s, u"李"_s)
        << QStringList{u"$.persons[0].lastName: \"李\" karakteri"_s};
    QTest::newRow("working mode not letter for letter")
        << exampleWith(u"institution"_s, -1, u"workingMode"_s, u"Offline"_s)
        << QStringList{u"$.institution.workingMode: \"Offline\" olamaz"_s};
    QTest::newRow("date not a date") << exampleWith(u"persons"_s, 0, u"endDate"_s, u"2027-12-31"_s)
                                     << QStringList{u"$.persons[0].endDate: bir tarih değil"_s};
    QTest::newRow("allowance of an unknown account")
        << exampleWith(u"persons"_s, 0, u"allowances"_s,
                       QJsonArray{QJsonObject{{u"account"_s, u"Yemek"_s},
                                              {u"from"_s, u"01.01.2027"_s},
                                              {u"to"_s, u"02.01.2027"_s},
                                              {u"perDay"_s, 1}}})
        << QStringList{u"$.persons[0].allowances[0].account: \"Yemek\" adlı hesap ne dosyada"_s};
    QTest::newRow("every fault at once")
        << json([] {
               QJsonObject s = exampleSite();
               QJsonArray terminals = s.value(u"terminals"_s).toArray();
               QJsonObject t = terminals.at(1).toObject();
               t.insert(u"port"_s, 70000);
               t.remove(u"address"_s);
               terminals.replace(1, t);
               s.insert(u"terminals"_s, terminals);
               QJsonObject institution = s.value(u"institution"_s).toObject();
               institution.insert(u"code"_s, u"1"_s);
               s.insert(u"institution"_s, institution);
               return s;
           }())
        << QStringList{u"$.institution.code: tam sayı olmalı"_s, u"$.terminals[1].address: eksik"_s,
                       u"$.terminals[1].port: 1 ile 65535 arasında"_s};
    QTest::newRow("not JSON") << QByteArray("{\n  \"institution\": {\n    \"title\": 'x'\n")
                              << QStringList{u"Dosya JSON değil: 3. satır"_s};
    QTest::newRow("not an object")
        << QByteArray("[1, 2]") << QStringList{u"$: nesne olmalı, liste verilmiş"_s};
    // Ö in ISO 8859-9, not UTF-8.
    QTest::newRow("invalid UTF-8")
        << QByteArray("{\n  \"institution\": {\"title\": \"\xD6rnek\"}}")
        << QStringList{u"Dosya geçerli UTF-8 değil: 2. satır, 29. sütun"_s};
    QTest::newRow("100 MB") << QByteArray("100MB")
                            << QStringList{u"Site dosyası çok büyük"_s, u"en çok 16 MB"_s};
}

void TestSiteFile::badFileWritesNothing()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, named);
    // A site already there, so that "nothing written" covers changes as well as additions.
    QCOMPARE(run(*m_db, {u"--apply-site"_s, kExample}).code, 0);
    const QString before = rows(*m_db);

    QString file;
    if (bytes == "100MB") {
        // Sparse: the program must refuse it by its size, without reading it.
        file = m_dir->filePath(u"big.json"_s);
        QFile big(file);
        QVERIFY(big.open(QIODevice::WriteOnly));
        QVERIFY(big.resize(100LL * 1024 * 1024));
    } else {
        file = writeFile(bytes);
    }
    const Run result = run(*m_db, {u"--apply-site"_s, file});
    QCOMPARE(result.code, 1);
    QVERIFY2(result.out.isEmpty(), qPrintable(result.out));
    for (const QString &text : named)
        QVERIFY2(result.err.contains(text), qPrintable(result.err));
    QCOMPARE(rows(*m_db), before);
}

void TestSiteFile::secondApplicationChangesNothing()
{
    const Run first = run(*m_db, {u"--apply-site"_s, kExample});
    QVERIFY2(first.code == 0, qPrintable(first.err));
    QVERIFY(first.out.contains(u"Terminal: 2 eklendi, 0 değişti, 0 aynı kaldı\n"_s));
    const QString once = rows(*m_db);

    const Run second = run(*m_db, {u"--apply-site"_s, kExample});
    QVERIFY2(second.code == 0, qPrintable(second.err));
    QVERIFY2(!second.out.contains(u"Eklendi"_s) && !second.out.contains(u"Değişti"_s),
             qPrintable(second.out));
    QVERIFY(second.out.contains(u"Personel: 0 eklendi, 0 değişti, 1 aynı kaldı\n"_s));
    QVERIFY(second.out.endsWith(u"Değişiklik yok.\n"_s));
    QCOMPARE(rows(*m_db), once);
}

void TestSiteFile::changedFileChangesOnlyWhatDiffers()
{
    QCOMPARE(run(*m_db, {u"--apply-site"_s, kExample}).code, 0);
    // Rows of the database that the file does not name stay as they are.
    QVERIFY(m_db->exec(u"INSERT INTO BAGLANTI (SIRA, CIHAZADI, IPADRES, PASSWORD)"
                       " VALUES (5, 'Elle', '127.0.0.5', 'SMACKBIO')"_s));
    QJsonObject site = exampleSite();
    QJsonArray terminals = site.value(u"terminals"_s).toArray();
    QJsonObject exit = terminals.at(1).toObject();
    exit.insert(u"name"_s, u"Arka Kapı"_s);
    exit.remove(u"direction"_s); // left out: the column keeps its value
    terminals.replace(1, exit);
    site.insert(u"terminals"_s, terminals);
    // A new window reaches the allowances that carry the account's name.
    QJsonObject account = site.value(u"accounts"_s).toArray().at(0).toObject();
    account.insert(u"end"_s, u"22:00"_s);
    site.insert(u"accounts"_s, QJsonArray{account});
    QJsonArray persons = site.value(u"persons"_s).toArray();
    QJsonObject second = persons.at(0).toObject();
    second.insert(u"number"_s, 102);
    second.insert(u"firstName"_s, u"Zeynep"_s);
    persons.append(second);
    site.insert(u"persons"_s, persons);

    const Run result = run(*m_db, {u"--apply-site"_s, writeFile(json(site))});
    QVERIFY2(result.code == 0, qPrintable(result.err));
    const QStringList said = result.out.split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(said.mid(0, 5),
             (QStringList{u"Değişti: Terminal 2 (name)"_s, u"Değişti: Hesap \"Tuvalet\" (end)"_s,
                          u"Eklendi: Personel 102"_s,
                          u"Değişti: Personel 101, Geçiş hakkı \"Tuvalet\" 01.01.2027–31.12.2027"
                          " (hesabın saatleri)"_s,
                          u"Eklendi: Personel 102, Geçiş hakkı \"Tuvalet\" 01.01.2027–31.12.2027"_s}));
    QVERIFY(said.contains(u"Terminal: 0 eklendi, 1 değişti, 1 aynı kaldı"_s));
    QCOMPARE(m_db->scalar(u"SELECT LIST(SIRA || ':' || CIHAZADI || ':' || DURUMU, ' ')"
                          " FROM (SELECT * FROM BAGLANTI WHERE SIRA < 5 ORDER BY SIRA)"_s)
                 .toString(),
             u"1:Giriş Turnikesi:Giriş 2:Arka Kapı:Çıkış"_s);
    QCOMPARE(m_db->scalar(u"SELECT CIHAZADI FROM BAGLANTI WHERE SIRA = 5"_s).toString(), u"Elle"_s);
    // The new person is numbered after the largest, belongs to the institution and holds
    // the account's window.
    QCOMPARE(m_db->scalar(u"SELECT CAST(SIRA AS INTEGER) || '/' || UYENO || '/' || KOOPID || '/' "
                          u"|| ISLEM FROM KART"
                          " WHERE KARTNO = 102"_s)
                 .toString(),
             u"2/2/1/NORMAL"_s);
    QCOMPARE(m_db->scalar(
                     u"SELECT LIST(KARTID || ':' || BASSAAT || '-' || BITSAAT || '/' || MIKTAR,"
                     " ' ') FROM (SELECT * FROM HAKEDIS ORDER BY KARTID)"_s)
                 .toString(),
             u"1:06:00:00.0000-22:00:00.0000/4 2:06:00:00.0000-22:00:00.0000/4"_s);
}

void TestSiteFile::exportAppliedToEmptyDatabaseGivesSameRows()
{
    QCOMPARE(run(*m_db, {u"--apply-site"_s, kExample}).code, 0);
    // Values the example does not use: nulls, a SmackBio card reader, seconds, a second
    // allowance, a person whose turnstile stays shut, an e-mail password that is never exported.
    QVERIFY(m_db->exec(u"UPDATE BAGLANTI SET PASSWORD = 'SMACKBIO', IPPORT = '5005',"
                       " PORTNO = 'Kart Okuyucu', DURUMU = NULL, BAGTIP = 'Comm Port',"
                       " IPADRES = 'COM3' WHERE SIRA = 2"_s));
    QVERIFY(m_db->exec(u"UPDATE OGUNTANIM SET TUTAR1 = NULL, BITIS = '23:59:30'"_s));
    QVERIFY(m_db->exec(u"UPDATE KART SET TETIK = 'True', EMAIL = 'm@example.org'"_s));
    QVERIFY(m_db->exec(u"UPDATE KOOPERATIF SET FAX = 'gizli-parola'"_s));
    QVERIFY(m_db->exec(u"INSERT INTO HAKEDIS (KARTID, OGUNADI, BASTAR, BITTAR, MIKTAR, BASSAAT,"
                       " BITSAAT) VALUES (1, 'Tuvalet', '2028-01-01', '2028-01-31', 2, '06:00',"
                       " '23:59:30')"_s));
    QVERIFY(m_db->exec(u"UPDATE HAKEDIS SET BITSAAT = '23:59:30'"_s));
    const QString exported = m_dir->filePath(u"exported.json"_s);
    const Run out = run(*m_db, {u"--export-site"_s, exported});
    QVERIFY2(out.code == 0, qPrintable(out.err));
    QFile file(exported);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(!file.readAll().contains("gizli-parola"));

    TestDatabase copy;
    QVERIFY(copy.isValid());
    const Run in = run(copy, {u"--apply-site"_s, exported});
    QVERIFY2(in.code == 0, qPrintable(in.err));
    // The copy has no e-mail password; everything else is the same row for row.
    QVERIFY(m_db->exec(u"UPDATE KOOPERATIF SET FAX = NULL"_s));
    QCOMPARE(rows(copy), rows(*m_db));
}

void TestSiteFile::keyHeldTwiceByTheDatabaseIsRefused()
{
    QCOMPARE(run(*m_db, {u"--apply-site"_s, kExample}).code, 0);
    // Nothing keeps two persons from one terminal number; the file cannot say which it means.
    QVERIFY(m_db->exec(u"INSERT INTO KART (SIRA, KARTNO, ADI) VALUES (2, 101, 'İkinci')"_s));
    const QString before = rows(*m_db);
    const Run result = run(*m_db,
                           {u"--apply-site"_s,
                            writeFile(exampleWith(u"persons"_s, 0, u"firstName"_s, u"Ali"_s))});
    QCOMPARE(result.code, 1);
    QVERIFY2(result.err.contains(u"$.persons[0]: veritabanında Personel 101 iki kez var"_s),
             qPrintable(result.err));
    QCOMPARE(rows(*m_db), before);
}

QTEST_GUILESS_MAIN(TestSiteFile)
#include "tst_sitefile.moc"
