// Makes a demonstration data folder: a settings file, a database with one institution, persons
// with photographs, accounts, allowances, money loads and two terminals on loopback.
//
//   velindo-demo-seed FOLDER ENTRY_ADDRESS EXIT_ADDRESS
//
// Both terminals listen on port 4370, each on its own loopback address (127.0.0.1, 127.0.0.2).

#include "AppSettings.h"
#include "DatabaseCreator.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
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
    painter.drawEllipse(QPoint(120, 62), 36, 40);           // head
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

bool run(QSqlDatabase &db, const QString &sql, const QVariantList &values = {})
{
    QSqlQuery q(db);
    if (!q.prepare(sql)) {
        QTextStream(stderr) << sql << ": " << q.lastError().text() << '\n';
        return false;
    }
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!q.exec()) {
        QTextStream(stderr) << sql << ": " << q.lastError().text() << '\n';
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
        QTextStream(stderr) << "Kullanım: velindo-demo-seed KLASÖR GİRİŞ_ADRESİ ÇIKIŞ_ADRESİ\n";
        return 2;
    }
    const QString folder = QDir(args[1]).absolutePath();
    QDir().mkpath(folder);
    AppSettings settings(folder + u"/velindo.ini"_s);
    settings.setValue(u"DataFolder"_s, folder);
    settings.sync();

    QString error;
    if (!DatabaseCreator::create(settings.databasePath(), settings.serverUser(),
                                 settings.serverPassword(), &error)) {
        QTextStream(stderr) << error << '\n';
        return 1;
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(u"QIBASE"_s, u"seed"_s);
    db.setDatabaseName(settings.databasePath());
    db.setUserName(settings.serverUser());
    db.setPassword(settings.serverPassword());
    if (!db.open()) {
        QTextStream(stderr) << db.lastError().text() << '\n';
        return 1;
    }
    db.transaction();
    bool ok = run(db, u"INSERT INTO KOOPERATIF (BLGLKODU, UNVANI, ADI_SOYADI, TEL1, FAIZTIPI, "
                      "FAIZORANI, OPSIYONGUN, AKTIF, ODA) VALUES (1, ?, ?, 'Online', 'Aylık', 0, "
                      "0, 1, ?)"_s,
                  {u"Velindo Örnek Fabrikası"_s, u"Gülşen Çağlar"_s, settings.databasePath()});
    const QString companies[] = {u"Velindo Üretim"_s, u"Velindo Lojistik"_s};
    const QString departments[] = {u"Montaj"_s, u"Depo"_s, u"Kalite"_s, u"İdari İşler"_s};
    int n = 0;
    for (const QString &c : companies)
        ok = ok && run(db, u"INSERT INTO SIRKETTANIM (SIRA, ADI) VALUES (?, ?)"_s, {++n, c});
    n = 0;
    for (const QString &d : departments)
        ok = ok && run(db, u"INSERT INTO DEPARTMANTANIM (SIRA, ADI) VALUES (?, ?)"_s, {++n, d});
    // One account over the whole day, so the demonstration works at any hour.
    ok = ok && run(db, u"INSERT INTO OGUNTANIM (SIRA, OGUNADI, BASLAMA, BITIS, TUTAR, TUTAR1, "
                       "TUTAR2, TUTAR3) VALUES (1, ?, '00:00:00', '23:59:59', 0, 2.5, 5, 7.5)"_s,
                   {u"Mesai"_s});

    const QList<DemoPerson> persons = {
        {1, u"Ayşe"_s, u"Yılmaz"_s, companies[0], departments[0], 3, false, false, QColor(0x3b6ea5)},
        {2, u"Mehmet"_s, u"Öztürk"_s, companies[0], departments[2], 3, false, false, QColor(0x8a4f7d)},
        {3, u"Zeynep"_s, u"Çelik"_s, companies[1], departments[1], 1, false, false, QColor(0x2e8b57)},
        {4, u"İsmail"_s, u"Şahin"_s, companies[1], departments[1], 3, false, true, QColor(0xb5651d)},
        {5, u"Gökhan"_s, u"Doğan"_s, companies[0], departments[3], 3, true, false, QColor(0x6a5acd)},
        {6, u"Elif"_s, u"Kılıç"_s, companies[0], departments[0], 0, false, false, QColor(0xc04040)},
    };
    const QDate today = QDate::currentDate();
    for (const DemoPerson &p : persons) {
        const QDate end = p.departed ? today.addDays(-1) : QDate();
        ok = ok && run(db, u"INSERT INTO KART (SIRA, UYENO, KARTNO, ADI, SOYADI, SIRKETI, "
                           "DEPARTMANI, BOLUMU, GRUBU, CEPTEL, ISLEM, KOOPID, BASTAR, BITTAR, "
                           "TETIK, RESIM) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'NORMAL', '1', ?, ?, "
                           "?, ?)"_s,
                       {p.number, QString::number(p.number), p.number, p.firstName, p.lastName,
                        p.company, p.department, u"Vardiya A"_s, u"Grup 1"_s,
                        u"0532 555 00 %1"_s.arg(p.number, 2, 10, QLatin1Char('0')),
                        today.addYears(-1), end.isValid() ? QVariant(end) : QVariant(QMetaType(QMetaType::QDate)),
                        p.noTrigger ? u"True"_s : u"False"_s, photo(p)});
        if (p.dailyEntries > 0)
            ok = ok && run(db, u"INSERT INTO HAKEDIS (KARTID, BASTAR, BITTAR, OGUNADI, MIKTAR, "
                               "BASSAAT, BITSAAT) VALUES (?, ?, ?, ?, ?, '00:00:00', '23:59:59')"_s,
                           {p.number, today.addMonths(-1), today.addMonths(1), u"Mesai"_s,
                            p.dailyEntries});
        ok = ok && run(db, u"INSERT INTO PARAYUKLEME (SIRA, KARTID, KARTNO, ADSOYAD, TARIH, "
                           "FIYATI, TARIH2) VALUES (?, ?, ?, ?, ?, 100, ?)"_s,
                       {p.number, p.number, p.number, p.firstName + u' ' + p.lastName,
                        today.addMonths(-1), today.addMonths(1)});
    }
    const QStringList addresses = {args[2], args[3]};
    const QString names[] = {u"Giriş Turnikesi"_s, u"Çıkış Turnikesi"_s};
    const QString directions[] = {u"Giriş"_s, u"Çıkış"_s};
    for (int slot = 1; slot <= 2; ++slot)
        ok = ok && run(db, u"INSERT INTO BAGLANTI (SIRA, CIHAZNO, CIHAZADI, BAGTIP, IPADRES, IPPORT, "
                           "MAKINENO, PORTNO, BAUDRATE, DURUMU, PASSWORD) VALUES (?, ?, ?, "
                           "'Ethernet', ?, '4370', ?, 'Parmak İzi Okuyucu', 115200, ?, "
                           "'ZKSOFTWARE')"_s,
                       {slot, slot, names[slot - 1], addresses[slot - 1], slot,
                        directions[slot - 1]});
    if (!ok || !db.commit()) {
        QTextStream(stderr) << "Örnek veriler yazılamadı.\n";
        return 1;
    }
    QTextStream(stdout) << settings.fileName() << '\n';
    return 0;
}
