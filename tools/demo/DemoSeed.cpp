// Makes a demonstration data folder: a settings file, a database with one institution, persons
// with photographs, accounts, allowances, money loads and two terminals on loopback.
//
//   velindo-demo-seed FOLDER ENTRY_ADDRESS EXIT_ADDRESS
//
// Both terminals listen on port 4370, each on its own loopback address (127.0.0.1, 127.0.0.2).
// The folder is made beside FOLDER under a work name and moved into place only when complete, so
// a seed that fails leaves nothing a later run would take for a demonstration. An existing FOLDER
// is never touched.

#include "AppSettings.h"
#include "DatabaseCreator.h"
#include "InstitutionService.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>

using namespace Qt::StringLiterals;

namespace {

struct DemoPerson
{
    int number;
    QString firstName;
    QString lastName;
    QString company;
    QString department;
    int dailyEntries; // 0: no allowance at all
    bool departed;
    bool noTrigger;
    QColor colour;
};

QByteArray photo(const DemoPerson &p)
{
    QImage image(240, 150, QImage::Format_RGB32);
    image.fill(p.colour.lighter(170));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(p.colour);
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPoint(120, 62), 36, 40);             // head
    painter.drawRoundedRect(QRect(62, 108, 116, 60), 30, 30); // shoulders
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setBold(true);
    font.setPixelSize(26);
    painter.setFont(font);
    painter.drawText(QRect(84, 36, 72, 52), Qt::AlignCenter,
                     p.firstName.left(1) + p.lastName.left(1));
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 85);
    return bytes;
}

QTextStream &err()
{
    static QTextStream stream(stderr);
    return stream;
}

bool run(QSqlDatabase &db, const QString &sql, const QVariantList &values = {})
{
    QSqlQuery q(db);
    if (!q.prepare(sql)) {
        err() << sql << ": " << q.lastError().text() << '\n';
        return false;
    }
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!q.exec()) {
        err() << sql << ": " << q.lastError().text() << '\n';
        return false;
    }
    return true;
}

// Every row of the demonstration, in one transaction of `db`.
bool insertRows(QSqlDatabase &db, const QString &dataFolder, const QStringList &addresses)
{
    if (!db.transaction())
        return false;
    // ODA as "Yeni Kayıt" fills it, so a long home folder fits the column too.
    bool ok = run(db,
                  u"INSERT INTO KOOPERATIF (BLGLKODU, UNVANI, ADI_SOYADI, TEL1, FAIZTIPI, "
                  "FAIZORANI, OPSIYONGUN, AKTIF, ODA) VALUES (1, ?, ?, 'Online', 'Aylık', 0, "
                  "0, 1, ?)"_s,
                  {u"Velindo Örnek Fabrikası"_s, u"Gülşen Çağlar"_s,
                   InstitutionService::odaValueFor(dataFolder, 1)});
    const QString companies[] = {u"Velindo Üretim"_s, u"Velindo Lojistik"_s};
    const QString departments[] = {u"Montaj"_s, u"Depo"_s, u"Kalite"_s, u"İdari İşler"_s};
    int n = 0;
    for (const QString &c : companies)
        ok = ok && run(db, u"INSERT INTO SIRKETTANIM (SIRA, ADI) VALUES (?, ?)"_s, {++n, c});
    n = 0;
    for (const QString &d : departments)
        ok = ok && run(db, u"INSERT INTO DEPARTMANTANIM (SIRA, ADI) VALUES (?, ?)"_s, {++n, d});
    // One account over the whole day, so the demonstration works at any hour.
    ok = ok
         && run(db,
                u"INSERT INTO OGUNTANIM (SIRA, OGUNADI, BASLAMA, BITIS, TUTAR, TUTAR1, "
                "TUTAR2, TUTAR3) VALUES (1, ?, '00:00:00', '23:59:59', 0, 2.5, 5, 7.5)"_s,
                {u"Mesai"_s});

    // The presenter brings a person at most twice in ten rounds of about seven seconds, under
    // 2,500 entries in a whole day: a day of presenting, or several runs on one day, never uses
    // up an allowance of 3,000. Zeynep keeps one entry a day, so her second is refused.
    constexpr int aDayOfPresenting = 3000;
    const QList<DemoPerson> persons = {
        {1, u"Ayşe"_s, u"Yılmaz"_s, companies[0], departments[0], aDayOfPresenting, false, false,
         QColor(0x3b6ea5)},
        {2, u"Mehmet"_s, u"Öztürk"_s, companies[0], departments[2], aDayOfPresenting, false, false,
         QColor(0x8a4f7d)},
        {3, u"Zeynep"_s, u"Çelik"_s, companies[1], departments[1], 1, false, false,
         QColor(0x2e8b57)},
        {4, u"İsmail"_s, u"Şahin"_s, companies[1], departments[1], aDayOfPresenting, false, true,
         QColor(0xb5651d)},
        {5, u"Gökhan"_s, u"Doğan"_s, companies[0], departments[3], aDayOfPresenting, true, false,
         QColor(0x6a5acd)},
        {6, u"Elif"_s, u"Kılıç"_s, companies[0], departments[0], 0, false, false, QColor(0xc04040)},
    };
    // Allowances and money loads stay valid for years, so a demonstration folder made once
    // keeps working.
    const QDate today = QDate::currentDate();
    const QDate from = today.addYears(-1);
    const QDate until = today.addYears(10);
    for (const DemoPerson &p : persons) {
        const QDate end = p.departed ? today.addDays(-1) : QDate();
        ok = ok
             && run(db,
                    u"INSERT INTO KART (SIRA, UYENO, KARTNO, ADI, SOYADI, SIRKETI, "
                    "DEPARTMANI, BOLUMU, GRUBU, CEPTEL, ISLEM, KOOPID, BASTAR, BITTAR, "
                    "TETIK, RESIM) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'NORMAL', '1', ?, ?, "
                    "?, ?)"_s,
                    {p.number, QString::number(p.number), p.number, p.firstName, p.lastName,
                     p.company, p.department, u"Vardiya A"_s, u"Grup 1"_s,
                     u"0532 555 00 %1"_s.arg(p.number, 2, 10, QLatin1Char('0')), from,
                     end.isValid() ? QVariant(end) : QVariant(QMetaType(QMetaType::QDate)),
                     p.noTrigger ? u"True"_s : u"False"_s, photo(p)});
        if (p.dailyEntries > 0)
            ok = ok
                 && run(db,
                        u"INSERT INTO HAKEDIS (KARTID, BASTAR, BITTAR, OGUNADI, MIKTAR, "
                        "BASSAAT, BITSAAT) VALUES (?, ?, ?, ?, ?, '00:00:00', '23:59:59')"_s,
                        {p.number, from, until, u"Mesai"_s, p.dailyEntries});
        ok = ok
             && run(db,
                    u"INSERT INTO PARAYUKLEME (SIRA, KARTID, KARTNO, ADSOYAD, TARIH, "
                    "FIYATI, TARIH2) VALUES (?, ?, ?, ?, ?, 100, ?)"_s,
                    {p.number, p.number, p.number, p.firstName + u' ' + p.lastName, from, until});
    }
    const QString names[] = {u"Giriş Turnikesi"_s, u"Çıkış Turnikesi"_s};
    const QString directions[] = {u"Giriş"_s, u"Çıkış"_s};
    for (int slot = 1; slot <= 2; ++slot)
        ok = ok
             && run(db,
                    u"INSERT INTO BAGLANTI (SIRA, CIHAZNO, CIHAZADI, BAGTIP, IPADRES, IPPORT, "
                    "MAKINENO, PORTNO, BAUDRATE, DURUMU, PASSWORD) VALUES (?, ?, ?, "
                    "'Ethernet', ?, '4370', ?, 'Parmak İzi Okuyucu', 115200, ?, "
                    "'ZKSOFTWARE')"_s,
                    {slot, slot, names[slot - 1], addresses.at(slot - 1), slot,
                     directions[slot - 1]});
    if (ok && db.commit())
        return true;
    db.rollback();
    return false;
}

// Makes the database in `workFolder` for a data folder that will be `dataFolder`, with the
// institution's own copy beside it.
bool seedDatabase(const QString &workFolder, const QString &dataFolder,
                  const QStringList &addresses, const AppSettings &settings)
{
    const QString path = QDir(workFolder).filePath(u"DERNAMO.GDB"_s);
    QString error;
    if (!DatabaseCreator::create(path, settings.serverUser(), settings.serverPassword(), &error)) {
        err() << error << '\n';
        return false;
    }
    const QString connection = u"seed"_s;
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QIBASE"_s, connection);
        db.setDatabaseName(path);
        db.setUserName(settings.serverUser());
        db.setPassword(settings.serverPassword());
        if (db.open())
            ok = insertRows(db, dataFolder, addresses);
        else
            err() << db.lastError().text() << '\n';
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    if (!ok)
        return false;
    // Closed now, so a plain copy is a sound one.
    const QFileInfo copy(InstitutionService::databaseFileFor(workFolder, 1));
    if (!QFile::copy(path, copy.filePath())) {
        err() << "Kurumun veritabanı kopyası yapılamadı: " << copy.filePath() << '\n';
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv); // QImage text drawing needs the font database
    const QStringList args = app.arguments();
    if (args.size() != 4) {
        err() << "Kullanım: velindo-demo-seed KLASÖR GİRİŞ_ADRESİ ÇIKIŞ_ADRESİ\n";
        return 2;
    }
    const QString folder = QDir::cleanPath(QDir(args[1]).absolutePath());
    if (QFileInfo::exists(folder)) {
        err() << "Örnek veri klasörü zaten var, dokunulmadı: " << folder << '\n';
        return 1;
    }
    const QFileInfo target(folder);
    if (!QDir().mkpath(target.path())) {
        err() << "Klasör oluşturulamadı: " << target.path() << '\n';
        return 1;
    }
    // Beside the target, so moving it into place is a rename on one file system.
    QTemporaryDir work(target.path() + u"/."_s + target.fileName() + u"-yapiliyor-XXXXXX"_s);
    if (!work.isValid()) {
        err() << "Geçici klasör oluşturulamadı: " << work.errorString() << '\n';
        return 1;
    }
    AppSettings settings(work.filePath(u"velindo.ini"_s));
    settings.setValue(u"DataFolder"_s, folder);
    if (!settings.sync()) {
        err() << "Ayar dosyası yazılamadı: " << settings.fileName() << '\n';
        return 1;
    }
    if (!seedDatabase(work.path(), folder, {args[2], args[3]}, settings)) {
        err() << "Örnek veriler yazılamadı.\n";
        return 1;
    }
    if (!QDir().rename(work.path(), folder)) {
        err() << "Örnek veri klasörü yerine taşınamadı: " << folder << '\n';
        return 1;
    }
    work.setAutoRemove(false);
    QTextStream(stdout) << QDir(folder).filePath(u"velindo.ini"_s) << '\n';
    return 0;
}
