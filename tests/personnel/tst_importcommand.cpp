/*
 * Runs the built program with --import-personnel on small spreadsheet files and checks its exit
 * code, its two output streams and the persons it stored. Helpers make the same two persons as
 * .xlsx, inline-string .xlsx and .ods, and the result is compared with a PersonImport fed through
 * pasted boxes. Other tests cover files that must stop the import, a second import and a run
 * killed halfway. TestImportCommand::import() writes the file into the test database's folder and
 * starts the program on it, while the test reads the results over its own connection.
 */
#include "PastedLines.h"
#include "PersonImport.h"
#include "SmackBioTerminal.h"
#include "TestDatabase.h"
#include "ZipWriter.h"

#include <QProcess>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

#include <xlsxwriter.h>

using namespace Qt::StringLiterals;

namespace {

// One finished run of the program. The constructor blocks until the process has ended, so the
// three fields are final as soon as the object exists.
struct Program
{
    int exitCode = -1;
    QString out;
    QString err;

    explicit Program(const QStringList &arguments)
    {
        QProcess process;
        // VELINDO_TEST_BINARY_DIR must name the build folder, because the program is looked up
        // below it.
        process.start(qEnvironmentVariable("VELINDO_TEST_BINARY_DIR") + u"/src/app/velindo"_s,
                      arguments);
        // After two minutes the process is killed and waited for again, so that it has ended
        // before its exit status is read. A killed or crashed run does not count as a normal exit
        // and gives -1, which no test here expects.
        if (!process.waitForFinished(120000)) {
            process.kill();
            process.waitForFinished();
        }
        exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        out = QString::fromUtf8(process.readAllStandardOutput());
        err = QString::fromUtf8(process.readAllStandardError());
    }
};

// Every person as one line of its imported columns.
QStringList personRows(const QSqlDatabase &db)
{
    // Ordering by SIRA lets the lists of two databases be compared line by line. SIRA is itself
    // one of the columns, so the numbering has to agree too.
    QSqlQuery q(db);
    q.exec(u"SELECT SIRA, UYENO, KARTNO, ADI, SOYADI, SIRKETI, DEPARTMANI, BOLUMU, TCKIMLIK,"
           " GRUBU, CEPTEL, EMAIL, BASTAR, BITTAR, OZELNOT5, ISLEM, KOOPID FROM KART ORDER BY"
           " SIRA"_s);
    QStringList rows;
    while (q.next()) {
        QStringList values;
        // A null becomes "-" while an empty text stays empty, so an import that stores "" where
        // the other stores null makes a difference.
        for (int i = 0; i < q.record().count(); ++i)
            values << (q.value(i).isNull() ? u"-"_s : q.value(i).toString());
        rows << values.join(u'|');
    }
    return rows;
}

// Two persons in columns of another order than the screen's, some columns missing, with
// number and date cells where a spreadsheet has them and text where it has not.
QByteArray xlsxPeople(const QString &path)
{
    // The workbook owns the sheet and the format made from it, so neither is freed here.
    lxw_workbook *book = workbook_new(path.toUtf8().constData());
    lxw_worksheet *sheet = workbook_add_worksheet(book, nullptr);
    lxw_format *dateFormat = workbook_add_format(book);
    format_set_num_format(dateFormat, "dd.mm.yyyy");
    const char *header[] = {"Soyadı",           "Adı",          "Parmak İzi / Kart No",
                            "Başlangıç Tarihi", "Kart Seri No", "Şirket"};
    for (int c = 0; c < 6; ++c)
        worksheet_write_string(sheet, 0, lxw_col_t(c), header[c], nullptr);
    lxw_datetime day{2026, 1, 2, 0, 0, 0};
    worksheet_write_string(sheet, 1, 0, "Kaya", nullptr);
    worksheet_write_string(sheet, 1, 1, "Ayşe", nullptr);
    // The first person has the card number and the date as real number and date cells, the second
    // has both as text. One column thus holds both sorts of cell.
    worksheet_write_number(sheet, 1, 2, 500, nullptr);
    worksheet_write_datetime(sheet, 1, 3, &day, dateFormat);
    // Column 4 is left out for this person and column 5 for the next one. Such gaps must be read
    // as empty and must not shift the cells after them.
    worksheet_write_string(sheet, 1, 5, "Velindo", nullptr);
    worksheet_write_string(sheet, 2, 0, "Demir", nullptr);
    worksheet_write_string(sheet, 2, 1, "Veli", nullptr);
    worksheet_write_string(sheet, 2, 2, "501", nullptr);
    worksheet_write_string(sheet, 2, 3, "03.02.2026", nullptr);
    // This is 2^32 + 1. A reader that cut it to 32 bits would store 1, so the value has to pass
    // through whole.
    worksheet_write_number(sheet, 2, 4, 4294967297.0, nullptr);
    // Closing writes the file and frees the workbook with its sheet and format. The file can only
    // be read after this, and the pointers must not be used again.
    workbook_close(book);
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The same persons as xlsxPeople() in inline strings, as many writers make an .xlsx.
QByteArray xlsxInlinePeople()
{
    // An inlineStr cell carries its text in itself instead of an index into the shared string
    // table.
    const auto text = [](const char *at, const QByteArray &t) {
        return "<c r=\"" + QByteArray(at) + "\" t=\"inlineStr\"><is><t>" + t + "</t></is></c>";
    };
    // The dimension names only the header row, so a reader that stopped there would find no
    // persons. E2 and F3 are simply absent, and only the r attribute tells that F2 is the sixth
    // column. Cell D2 has style 1, the second xf, whose format 164 is dd.mm.yyyy. That makes 46024
    // a date, 02.01.2026, while C2 without a style stays the number 500.
    return xlsxFile(
        "<dimension ref=\"A1:F1\"/><sheetData><row r=\"1\">" + text("A1", "Soyadı")
            + text("B1", "Adı") + text("C1", "Parmak İzi / Kart No")
            + text("D1", "Başlangıç Tarihi") + text("E1", "Kart Seri No") + text("F1", "Şirket")
            + "</row><row r=\"2\">" + text("A2", "Kaya") + text("B2", "Ayşe")
            + "<c r=\"C2\"><v>500</v></c><c r=\"D2\" s=\"1\"><v>46024</v></c>"
            + text("F2", "Velindo") + "</row><row r=\"3\">" + text("A3", "Demir")
            + text("B3", "Veli") + text("C3", "501") + text("D3", "03.02.2026")
            + "<c r=\"E3\"><v>4294967297</v></c></row></sheetData>",
        {},
        "<numFmts count=\"1\"><numFmt numFmtId=\"164\" formatCode=\"dd.mm.yyyy\"/></numFmts>"
        "<cellXfs count=\"2\"><xf numFmtId=\"0\"/><xf numFmtId=\"164\"/></cellXfs>");
}

QByteArray odsPeople()
{
    const auto text = [](const QByteArray &t) {
        return "<table:table-cell office:value-type=\"string\"><text:p>" + t
               + "</text:p></table:table-cell>";
    };
    // The value stands in an attribute and the shown text beside it, as spreadsheets write it.
    const auto number = [](const QByteArray &n) {
        return "<table:table-cell office:value-type=\"float\" office:value=\"" + n + "\"><text:p>"
               + n + "</text:p></table:table-cell>";
    };
    // The .ods cells here have no address and are counted from the left. Without this placeholder
    // for the card serial, "Velindo" would fall into the serial's column.
    const QByteArray empty = "<table:table-cell/>";
    return odsFile(
        "<table:table-row>" + text("Soyadı") + text("Adı") + text("Parmak İzi / Kart No")
        + text("Başlangıç Tarihi") + text("Kart Seri No") + text("Şirket") + "</table:table-row>"
        + "<table:table-row>" + text("Kaya") + text("Ayşe") + number("500")
        + "<table:table-cell office:value-type=\"date\" office:date-value=\"2026-01-02\">"
          "<text:p>02.01.2026</text:p></table:table-cell>"
        + empty + text("Velindo") + "</table:table-row>" + "<table:table-row>" + text("Demir")
        + text("Veli") + text("501") + text("03.02.2026") + number("4294967297")
        + "</table:table-row>");
}

} // namespace

// velindo --import-personnel FILE: the screen's spreadsheet import from a file, run as the
// program itself.
class TestImportCommand : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void sameAsPasted_data();
    void sameAsPasted();
    void stops_data();
    void stops();
    void runTwice_data();
    void runTwice();
    void killedHalfwayThenRunAgain();

private:
    Program import(const QString &name, const QByteArray &data, const QStringList &more = {});

    std::unique_ptr<TestDatabase> m_db;
};

void TestImportCommand::init()
{
    m_db = std::make_unique<TestDatabase>();
    QVERIFY2(m_db->isValid(), qPrintable(m_db->errorText()));
    // Institution 1 exists and 7 does not, which the "no such institution" row of stops_data()
    // needs. sameAsPasted() gives the same 1 to PersonImport.
    QVERIFY(m_db->exec(u"INSERT INTO KOOPERATIF (BLGLKODU, UNVANI) VALUES (1, 'Velindo')"_s));
}

void TestImportCommand::cleanup()
{
    m_db.reset();
}

// Null data means that no file is written. This serves the test of a missing file and the case
// where the caller has already put the file there. The arguments in more go after the file's path.
Program TestImportCommand::import(const QString &name, const QByteArray &data,
                                  const QStringList &more)
{
    const QString path = m_db->folder() + u'/' + name;
    if (!data.isNull()) {
        // The inner scope closes the file, and so flushes it, before the program starts to read
        // it.
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(data);
    }
    // Beside this process, which keeps the file open.
    return Program(QStringList{u"--settings"_s, m_db->settingsFile(), u"--import-personnel"_s, path}
                   + more);
}

void TestImportCommand::sameAsPasted_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("data");
    // The null array is a marker. A data function runs before init(), when there is no database
    // folder to write a workbook into, so sameAsPasted() makes this one itself.
    QTest::newRow("xlsx") << u"people.xlsx"_s << QByteArray(); // written by the test
    QTest::newRow("xlsx of inline strings, its size declared too small")
        << u"people.xlsx"_s << xlsxInlinePeople();
    QTest::newRow("ods") << u"people.ods"_s << odsPeople();
    // Covers semicolons, CRLF line ends, a quoted value and empty fields in the middle and at the
    // end of a line.
    QTest::newRow("csv, semicolons")
        << u"people.csv"_s
        << QByteArray("Soyadı;Adı;Parmak İzi / Kart No;Başlangıç Tarihi;Kart Seri No;Şirket\r\n"
                      "Kaya;Ayşe;500;02.01.2026;;\"Velindo\"\r\n"
                      "Demir;Veli;501;03.02.2026;4294967297;\r\n");
    // Covers commas, blanks around a caption and other case. Lowercasing "SOYADI" without Turkish
    // rules gives "soyadi", which is not "soyadı", so captions need more care than a plain
    // lowercase comparison.
    QTest::newRow("csv, commas and captions in other case")
        << u"people.csv"_s
        << QByteArray("SOYADI,adı,Parmak İzi / Kart No, Başlangıç Tarihi ,Kart Seri No,Şirket\n"
                      "Kaya,Ayşe,500,02.01.2026,,Velindo\n"
                      "Demir,Veli,501,03.02.2026,4294967297,\n");
}

void TestImportCommand::sameAsPasted()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, data);
    // The workbook is made under another name and only its bytes are taken. import() then writes
    // them as people.xlsx, like the other rows' data.
    if (data.isNull())
        data = xlsxPeople(m_db->folder() + u"/made.xlsx"_s);

    // The same persons pasted into the screen's boxes, in a database of their own.
    TestDatabase pasted;
    QVERIFY(pasted.isValid());
    ImportColumns columns;
    // Each box of the spreadsheet import gets an entry first, and the six used below are then
    // filled. The remaining ones stay empty, as on a screen where nothing was pasted into them.
    for (const ImportBoxSpec &spec : ImportBoxes::of(ImportKind::Spreadsheet))
        columns.insert(spec.box, {QString(), QString()});
    columns[ImportBox::FirstName] = pastedLines(u"Ayşe\nVeli"_s);
    columns[ImportBox::LastName] = pastedLines(u"Kaya\nDemir"_s);
    columns[ImportBox::CardNo] = pastedLines(u"500\n501"_s);
    columns[ImportBox::StartDate] = pastedLines(u"02.01.2026\n03.02.2026"_s);
    // Line n of each box belongs to person n. The leading empty line therefore gives the serial to
    // Veli, and the empty lines after "Velindo" below leave him without a company.
    columns[ImportBox::CardSerial] = pastedLines(u"\n4294967297"_s);
    columns[ImportBox::Company] = pastedLines(u"Velindo\n\n"_s);
    PersonImport paste(pasted.db(), ImportKind::Spreadsheet, u"1"_s, {}, nullptr);
    QString error;
    // start() takes the boxes, then importNext() is called until isDone(). A false return fills
    // stop, whose text explains the failure.
    QVERIFY(paste.start(columns, &error));
    ImportStop stop;
    while (!paste.isDone())
        QVERIFY2(paste.importNext(&stop), qPrintable(stop.text(1, u"kutusu"_s)));
    const QStringList expected = personRows(pasted.db());
    // Without this check, two imports that both stored nobody would compare as equal.
    QCOMPARE(expected.size(), 2);

    const Program program = import(name, data);
    QVERIFY2(program.exitCode == 0, qPrintable(program.err));
    // The program prints one line for each saved person: the SIRA, first name and last name, with
    // tabs between them.
    QCOMPARE(program.out, u"1\tAyşe\tKaya\n2\tVeli\tDemir\n"_s);
    QCOMPARE(personRows(m_db->db()), expected);
}

void TestImportCommand::stops_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QStringList>("more");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");
    QTest::newRow("a bad line keeps the lines before it")
        << u"a.csv"_s << QByteArray("Adı;Parmak İzi / Kart No\nAli;1\nVeli;x\nCan;3\n")
        << QStringList() << u"1\tAli\t\n"_s
        << u"3. satır, \"Parmak İzi / Kart No\" sütunu: \"x\" bir tam sayı değil.\n"_s;
    // "Soyad" is close to "Soyadı" but is not guessed at. The whole file is refused before a
    // person is saved.
    QTest::newRow("a caption of no box")
        << u"a.csv"_s << QByteArray("Adı;Soyad\nAli;Kaya\n") << QStringList() << QString()
        << u"1. satır, B sütunu: \"Soyad\" bilinen bir başlık değil.\n"_s;
    // A column given to a box that yields nothing at all saves nobody: the file may not have
    // been read as it holds.
    QTest::newRow("a column read as nothing")
        << u"a.csv"_s << QByteArray("Adı;E-Mail\nAli;\nVeli; \n") << QStringList() << QString()
        << u"\"E-Mail\" kutusunun sütunundan (B) hiçbir değer okunamadı: B2 hücresi ve"
           " altındakiler boş. Sütun gerçekten boşsa onu dosyadan çıkarınız ya da boş bırakınız."
           " Dosyadan hiçbir personel kaydedilmedi.\n"_s;
    QTest::newRow("a header and nothing under it")
        << u"a.csv"_s << QByteArray("Adı;Soyadı\n") << QStringList() << QString()
        << u"Dosyada başlık satırından sonra personel satırı yok. Dosyadan hiçbir personel"
           " kaydedilmedi.\n"_s;
    // The content is plain text under an .xlsx name, so the extension alone does not make it a
    // spreadsheet.
    QTest::newRow("not a spreadsheet")
        << u"a.xlsx"_s << QByteArray("Adı\nAli\n") << QStringList() << QString()
        << u"Dosya okunabilir bir hesap tablosu (.xlsx, .ods) değil.\n"_s;
    // The expected text ends after the colon, and stops() compares only the start, so the reason
    // that follows is left open.
    QTest::newRow("no such file") << u"none.ods"_s << QByteArray() << QStringList() << QString()
                                  << u"Dosya açılamadı: "_s;
    QTest::newRow("no such institution")
        << u"a.csv"_s << QByteArray("Adı\nAli\n") << QStringList{u"--institution"_s, u"7"_s}
        << QString() << u"Bu kodla bir kurum yok: 7\n"_s;
}

void TestImportCommand::stops()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, data);
    QFETCH(QStringList, more);
    QFETCH(QString, out);
    QFETCH(QString, err);
    const Program program = import(name, data, more);
    QCOMPARE(program.exitCode, 1);
    QCOMPARE(program.out, out);
    QVERIFY2(program.err.startsWith(err), qPrintable(program.err));
    // Each printed line must stand for one stored person, so the row count equals the number of
    // line ends: 1 for the bad line and 0 for the other rows.
    QCOMPARE(personRows(m_db->db()).size(), out.count(u'\n'));
}

void TestImportCommand::runTwice_data()
{
    QTest::addColumn<QByteArray>("second");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");
    // Must stay the same text as the first import in runTwice(), because the row "the same file"
    // depends on it.
    const QByteArray first = "Adı;Soyadı;Parmak İzi / Kart No\nAli;Kaya;7\nVeli;Demir;8\n";
    // Persons already stored are no error. The exit code is 0, nothing is printed as saved, and
    // the skipped lines are named on the error stream.
    QTest::newRow("the same file") << first << 0 << QString()
                                   << u"2. satırın personeli zaten kayıtlı; ikinci kez"
                                      " kaydedilmedi.\n3. satırın personeli zaten kayıtlı; ikinci"
                                      " kez kaydedilmedi.\n"_s;
    // Can has the free number 9 and is saved as person 3. Ece's 8 belongs to Veli, so the import
    // stops there with exit code 1, and Can stays saved.
    QTest::newRow("a number another person holds")
        << QByteArray("Adı;Soyadı;Parmak İzi / Kart No\nCan;Ak;9\nEce;Su;8\n") << 1
        << u"3\tCan\tAk\n"_s
        << u"3. satır, \"Parmak İzi / Kart No\" sütunu: 8 numarası başka bir personelde"
           " kayıtlı: \"Veli Demir\" (Sıra 2).\n"_s;
}

// A file imported a second time (after a cut, or by mistake) saves nobody twice, and another
// person's number stops the import at its line, as on the screen.
void TestImportCommand::runTwice()
{
    QFETCH(QByteArray, second);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, err);
    const Program once = import(u"people.csv"_s,
                                "Adı;Soyadı;Parmak İzi / Kart No\nAli;Kaya;7\nVeli;Demir;8\n");
    QVERIFY2(once.exitCode == 0, qPrintable(once.err));
    // The second file has another name, so persons must be recognised by their data and not by the
    // file they came from.
    const Program again = import(u"again.csv"_s, second);
    QCOMPARE(again.exitCode, exitCode);
    QCOMPARE(again.out, out);
    QCOMPARE(again.err, err);
    // Two persons come from the first run and one from each line the second run printed: 2 + 0 for
    // the same file, 2 + 1 when Can is added.
    QCOMPARE(personRows(m_db->db()).size(), 2 + out.count(u'\n'));
}

// The power cut of the story: the import is killed while it saves, then started again with the
// same file. Every person is there once.
void TestImportCommand::killedHalfwayThenRunAgain()
{
    QByteArray data = "Adı;Parmak İzi / Kart No\n";
    const int persons = 400;
    // Card numbers run from 1001 to 1400 without repeats, so counting distinct numbers at the end
    // also counts persons.
    for (int i = 1; i <= persons; ++i)
        data += "Kişi " + QByteArray::number(i) + ';' + QByteArray::number(1000 + i) + '\n';
    const QString path = m_db->folder() + u"/many.csv"_s;
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(data) == data.size());
    }
    // The test's own connection is closed for this run and opened again after the kill, so the
    // count below is read over a newly opened connection.
    m_db->db().close();
    // Program would wait for the end of the run, so the process is started directly and can be
    // killed while it works.
    QProcess cut;
    cut.start(qEnvironmentVariable("VELINDO_TEST_BINARY_DIR") + u"/src/app/velindo"_s,
              {u"--settings"_s, m_db->settingsFile(), u"--import-personnel"_s, path});
    // Killed once a few persons are saved, wherever it then is.
    QByteArray printed;
    // One read may bring part of a line or several lines, so line ends are counted over all the
    // output so far. The wait returns false when the process ends or is silent for a minute, and
    // the check below then reports its error text.
    while (printed.count('\n') < 3 && cut.waitForReadyRead(60000))
        printed += cut.readAllStandardOutput();
    QVERIFY2(printed.count('\n') >= 3, cut.readAllStandardError().constData());
    cut.kill();
    QVERIFY(cut.waitForFinished(60000));
    m_db->db().open();
    const int saved = m_db->scalar(u"SELECT COUNT(*) FROM KART"_s).toInt();
    // Three lines had been printed, so at least three persons must have survived the kill. A line
    // printed before its person was stored for good could fail here. There may be more, as the
    // program went on until it was killed.
    QVERIFY(saved >= 3);

    // The null data leaves many.csv as it was written above, so the second run reads the same
    // file.
    const Program again = import(u"many.csv"_s, QByteArray());
    QVERIFY2(again.exitCode == 0, qPrintable(again.err));
    // Each survivor is reported once as already stored. If 57 had been saved before the kill, this
    // run would name 57 lines and add the other 343.
    QCOMPARE(again.err.count(u"zaten kayıtlı"_s), saved);
    QCOMPARE(m_db->scalar(u"SELECT COUNT(*) FROM KART"_s).toInt(), persons);
    // The total shows that nobody is missing or extra, and the distinct card numbers show that no
    // person stands twice in place of another.
    QCOMPARE(m_db->scalar(u"SELECT COUNT(DISTINCT KARTNO) FROM KART"_s).toInt(), persons);
}

// Starts the tests without a GUI application, so they need no display. The moc file is included
// below because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestImportCommand)
#include "tst_importcommand.moc"
