/*
 * Turns one command line into one run of the program. A single table of modes declares the options
 * to the parser and also supplies the function each mode runs, so parsing and dispatch work from
 * the same list. run() checks the command line, copies the modes' options into members, loads the
 * settings, readies Firebird and the database file, opens the data module, and only then calls a
 * mode or opens the main window. A step that fails reports through fail() and ends the run with 1.
 * isConsoleRun() and drawsPages() parse the same options without a StartUp object, so they can be
 * asked before one exists.
 */
#include "StartUp.h"

#include "AppSettings.h"
#include "Clock.h"
#include "CrashPoint.h"
#include "DataModule.h"
#include "DatabaseCreator.h"
#include "Dialogs.h"
#include "FirebirdEnvironment.h"
#include "ImportCommand.h"
#include "JournalLine.h"
#include "LoginService.h"
#include "OptionHelp.h"
#include "PollOnceCommand.h"
#include "QuitOnSignal.h"
#include "ReportCommand.h"
#include "ScheduledBackup.h"
#include "ServeCommand.h"
#include "SiteCommand.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextStream>

using namespace Qt::StringLiterals;

namespace {

const auto kSettingsOption = u"settings"_s;
const auto kCreateOption = u"create-database"_s;
const auto kEnsureOption = u"ensure-database"_s;
const auto kFirebirdEnvOption = u"firebird-env"_s;

// Lets a test end the program in the middle of making a database, as a kill would.
void databaseCreationStep()
{
    CrashPoint::reach("database creation");
}

// Picks one of two texts by the path's shape. The pattern wants at least two characters other than
// slashes before a colon: "server:/data/a.fdb" matches and counts as another machine, while
// "C:/data/a.fdb" has a single letter there and falls through to the plain "not found" text.
QString missingServiceDatabaseText(const QString &path)
{
    // "host:/path" names a database on another machine, which a file path cannot reach.
    static const QRegularExpression onHost(u"^[^/\\\\]{2,}:"_s);
    const QString shown = QDir::toNativeSeparators(path);
    if (onHost.match(path).hasMatch())
        return u"Veritabanı açılamadı: %1\n\nAyar dosyasındaki DatabasePath başka bir makinedeki "
               "veritabanını gösteriyor; servis DatabasePath'te bu makinedeki bir dosya bekler. "
               "Ana makinadaki veritabanı için kurum kaydının REGISTER alanına ana makinayı yazıp "
               "--host ile başlatın."_s.arg(shown);
    return u"Veritabanı dosyası bulunamadı: %1\n\nServis veritabanı oluşturmaz: ayar dosyasındaki "
           "DatabasePath değerini denetleyin ya da veritabanını --create-database ile "
           "oluşturun."_s.arg(shown);
}

} // namespace

// Order counts: run() starts the first mode of this list that is set. Each entry is filled by
// position (name, description, console, function, value options, value name, flag options), so a
// mode with flags but no value of its own needs the empty {} in between, or its flags would land
// in the wrong field.
QList<StartUp::Mode> StartUp::modes()
{
    return {
        {u"check"_s, u"Veritabanını açar, açılan veritabanını yazar ve çıkar."_s, true,
         &StartUp::printOpenedDatabase},
        {u"poll-once"_s,
         u"Terminalleri bir kez yoklar, kaydedilen her geçişi bir satır yazar ve çıkar "
         "(--institution KOD; --host: kurum kaydındaki ana makinanın veritabanına). Çıkış "
         "kodu 0: yoklandı, 1: hata."_s,
         true,
         [](StartUp &s) {
             QTextStream err(stderr);
             QString error;
             // A script that asked for the host must never poll into the local file instead.
             if (s.flagSet(u"host"_s)
                 && !LoginService::switchToRegisteredHost(*s.dataModule(), &error)) {
                 err << error << Qt::endl;
                 return 1;
             }
             // An --institution that was not given arrives here as an empty string, and the
             // receipt step may be an empty function.
             return PollOnceCommand::run(*s.dataModule(), s.optionValue(u"institution"_s), s.out(),
                                         err, s.m_parts.receiptStep);
         },
         {u"institution"_s},
         {},
         {u"host"_s}},
        {u"serve"_s,
         u"Pencere ve oturum açmadan geçiş servisi olarak çalışır: terminalleri 1500 ms'de bir "
         "yoklar, her geçişi, uyarıyı ve hatayı standart hataya bir satır yazar; SIGTERM ya da "
         "SIGINT ile durur (--institution KOD; --host: kurum kaydındaki ana makinanın "
         "veritabanına)."_s,
         true,
         [](StartUp &s) {
             QTextStream err(stderr);
             QString error;
             if (s.flagSet(u"host"_s)
                 && !LoginService::switchToRegisteredHost(*s.dataModule(), &error)) {
                 // An error text can span several lines, and each would count as a message of its
                 // own in the journal. Folding the white space turns "a\n\nb" into "a b", behind
                 // one priority prefix.
                 err << u"<3>"_s << QString(error).replace(u'\n', u' ').simplified() << Qt::endl;
                 return 1;
             }
             return ServeCommand::run(*s.dataModule(), s.optionValue(u"institution"_s), err,
                                      s.m_parts.receiptStep);
         },
         {u"institution"_s},
         {},
         {u"host"_s}},
        {u"report"_s,
         u"Geçiş raporunu --output DOSYA dosyasına yazar ve çıkar. TÜR: 0 günlük geçiş listesi, "
         "1 personel bazında, 2 şirket bazında, 3 departman bazında, 4 bölüm bazında, 5 grup "
         "bazında, 10 günlük giriş-çıkış listesi. Çıkış kodu 0: yazıldı, 2: raporda satır yok, "
         "1: hatalı giriş."_s,
         true,
         [](StartUp &s) {
             QTextStream err(stderr);
             const Clock clock;
             // The command looks its options up by name through this function. Only names some
             // mode declares are ever stored, so a name missing from the option lists comes back
             // empty instead of failing.
             return ReportCommand::run(
                 *s.dataModule(), [&s](const QString &name) { return s.optionValue(name); }, clock,
                 s.out(), err);
         },
         ReportCommand::optionNames(), u"TÜR"_s},
        {u"list"_s,
         u"Personel listesini --output DOSYA dosyasına yazar ve çıkar. TÜR: 1 personel listesi, "
         "2 telefon listesi, 3 şirket, 4 departman, 5 bölüm, 6 grup listesi. Çıkış kodları "
         "--report'unki gibidir."_s,
         true,
         [](StartUp &s) {
             QTextStream err(stderr);
             // The day is read once here and handed over, where --report gets the clock itself.
             return ReportCommand::runList(
                 *s.dataModule(), [&s](const QString &name) { return s.optionValue(name); },
                 Clock().today(), s.out(), err);
         },
         ReportCommand::listOptionNames(), u"TÜR"_s},
        {u"person-report"_s,
         u"SIRA numaralı personel hakkında tutulan her şeyi (kart, geçiş hakları, kontörler, "
         "geçişler, para yüklemeleri, onları anan değişiklik kayıtları) --output DOSYA dosyasına "
         "yazar ve çıkar. Çıkış kodu 0: yazıldı, 2: böyle bir personel yok, 1: hatalı giriş."_s,
         true,
         [](StartUp &s) {
             QTextStream err(stderr);
             return ReportCommand::runPersonReport(
                 *s.dataModule(), [&s](const QString &name) { return s.optionValue(name); },
                 Clock().today(), s.out(), err);
         },
         ReportCommand::personOptionNames(), u"SIRA"_s},
        {u"import-personnel"_s,
         u"DOSYA (.xlsx, .ods, .csv) dosyasındaki personeli kaydeder, kartlarını cihazlara yazar "
         "ve çıkar (--institution KOD)."_s,
         true,
         [](StartUp &s) {
             QTextStream err(stderr);
             return ImportCommand::run(*s.dataModule(), s.optionValue(u"import-personnel"_s),
                                       s.optionValue(u"institution"_s), s.out(), err);
         },
         {u"institution"_s},
         u"DOSYA"_s},
        {u"apply-site"_s,
         u"DOSYA (JSON; biçimi README.md'de, örneği docs/site-example.json) dosyasındaki kurumu, "
         "terminalleri, hesapları, tanımları ve personeli önce bütünüyle denetler, sonra tek "
         "seferde kaydeder, eklenen ve değişeni yazar ve çıkar. Çıkış kodu 0: kaydedildi ya da "
         "değişiklik yok, 1: dosyada hata var, hiçbir şey kaydedilmedi."_s,
         true,
         [](StartUp &s) {
             QTextStream err(stderr);
             // A mode that takes a value finds it under its own name, since run() stores it beside
             // the mode's other options.
             return SiteCommand::apply(*s.dataModule(), s.optionValue(u"apply-site"_s), s.out(),
                                       err);
         },
         {},
         u"DOSYA"_s},
        {u"export-site"_s,
         u"Bugünkü kurulumu --apply-site biçiminde DOSYA dosyasına yazar ve çıkar (e-posta ve "
         "SMS parolaları yazılmaz). Çıkış kodu 0: yazıldı, 1: hata."_s,
         true,
         [](StartUp &s) {
             QTextStream err(stderr);
             return SiteCommand::exportTo(*s.dataModule(), s.optionValue(u"export-site"_s), s.out(),
                                          err);
         },
         {},
         u"DOSYA"_s},
        {u"backup"_s,
         u"\"Yedek Al\"ın sağlam kopyalarını, adlarına tarih ve saat eklenmiş bir yedek seti "
         "olarak kurumun yedek klasörüne (--to KLASÖR: o klasöre) alır; hiçbir dosyanın üzerine "
         "yazmaz; bu komutun aldığı son BackupKeep (varsayılan 14) seti tutar, eskilerini siler. "
         "Her adımı standart hataya bir satır yazar. Çıkış kodu 0: alındı, 1: alınamadı."_s,
         true,
         [](StartUp &s) {
             QTextStream err(stderr);
             const Clock clock;
             return ScheduledBackup::run(*s.dataModule(), s.dialogs(), s.optionValue(u"to"_s),
                                         s.optionValue(u"institution"_s), clock, err);
         },
         {u"to"_s, u"institution"_s}},
    };
}

// With empty Parts there is no window, no receipt and no signal handling; a run without a mode
// then opens the database and returns 0.
StartUp::StartUp(Dialogs &dialogs, QTextStream &out)
    : StartUp(dialogs, out, Parts())
{
}

// Dialogs and the output stream are held by reference, so the caller must keep both alive longer
// than this object.
StartUp::StartUp(Dialogs &dialogs, QTextStream &out, Parts parts)
    : m_dialogs(dialogs)
    , m_out(out)
    , m_parts(std::move(parts))
{
}

// The window was given a reference to the data module and must go first. Members are destroyed
// only after this body, so the settings and the signal handling outlast both.
StartUp::~StartUp()
{
    m_mainWindow.reset();
    m_dm.reset();
}

QString StartUp::programTitle()
{
    return u"Velindo Tuvalet Takip Programı"_s;
}

// Shared by run(), isConsoleRun() and drawsPages(), so that all three read a command line the same
// way. An option added elsewhere would be unknown to the others.
void StartUp::addOptions(QCommandLineParser &parser)
{
    parser.setApplicationDescription(programTitle());
    parser.addOption({kSettingsOption, u"Ayarları bu dosyadan okur."_s, u"DOSYA"_s});
    parser.addOption({kCreateOption,
                      u"Bu yolda şemadan boş bir veritabanı oluşturur ve çıkar; var olan dosyanın "
                      "üzerine yazmaz."_s,
                      u"YOL"_s});
    parser.addOption(
        {kEnsureOption, u"Ayarlardaki veritabanı yoksa sormadan oluşturur, sonra devam eder."_s});
    parser.addOption({kFirebirdEnvOption,
                      u"Firebird'ün kendi araçlarının (isql-fb, gbak, nbackup) veritabanını "
                      "programla birlikte açması için FIREBIRD ve FIREBIRD_LOCK satırlarını yazar "
                      "ve çıkar."_s});
    // Help and version are ordinary options here: parse() only records them, and run() writes the
    // answer to its own stream and returns instead of ending the process.
    parser.addOption({{u"h"_s, u"help"_s}, u"Bu yardımı gösterir."_s});
    parser.addOption({u"version"_s, u"Programın sürümünü yazar ve çıkar."_s});
    // Holds the names already added, flags included. Modes share options, and the parser refuses a
    // second option of the same name: --institution is added for poll-once and skipped for serve,
    // so the help describes it in the words for the first mode that lists it.
    QStringList valueOptions;
    for (const Mode &mode : modes()) {
        if (mode.valueName.isEmpty())
            parser.addOption({mode.name, mode.description});
        else
            parser.addOption({mode.name, mode.description, mode.valueName});
        for (const QString &name : mode.valueOptions) {
            if (!valueOptions.contains(name))
                parser.addOption(
                    {name, OptionHelp::describe(name, mode.name), OptionHelp::valueName(name)});
            valueOptions << name;
        }
        for (const QString &name : mode.flagOptions) {
            if (!valueOptions.contains(name))
                parser.addOption({name, OptionHelp::describe(name, mode.name)});
            valueOptions << name;
        }
    }
}

// Options that merely adjust a normal start do not count: "--settings a.ini" alone gives false and
// needs a screen, while "--settings a.ini --check" gives true.
bool StartUp::isConsoleRun(const QStringList &arguments)
{
    QCommandLineParser parser;
    addOptions(parser);
    // A wrong command line is answered on the terminal too.
    if (!parser.parse(arguments) || parser.isSet(kCreateOption) || parser.isSet(u"help"_s)
        || parser.isSet(u"version"_s) || parser.isSet(kFirebirdEnvOption)
        || !parser.positionalArguments().isEmpty())
        return true;
    const QList<Mode> all = modes();
    return std::any_of(all.begin(), all.end(), [&parser](const Mode &mode) {
        return mode.console && parser.isSet(mode.name);
    });
}

// A command line that does not parse gives false, since it ends in an error message and no page is
// laid out.
bool StartUp::drawsPages(const QStringList &arguments)
{
    QCommandLineParser parser;
    addOptions(parser);
    // The service prints receipts; the reports lay out pages.
    return parser.parse(arguments)
           && (parser.isSet(u"report"_s) || parser.isSet(u"list"_s) || parser.isSet(u"serve"_s)
               || parser.isSet(u"person-report"_s));
}

// Returns 1 so that run() can report and leave in one statement. The bool helpers call it for the
// message alone and return false, which run() turns into 1 without a second message.
int StartUp::fail(const QString &text)
{
    // The service's journal takes one line per message, its priority first.
    if (m_journalLines) {
        m_dialogs.message(Dialogs::Icon::Critical, programTitle(),
                          JournalLine::format(JournalLine::Error, text));
        return 1;
    }
    m_dialogs.message(Dialogs::Icon::Critical, programTitle(), text);
    return 1;
}

// The order matters. Help, version and command line errors are answered before the settings are
// read, so they work even with an unreadable settings file; whatever touches the disk comes later.
int StartUp::run(const QStringList &arguments)
{
    QCommandLineParser parser;
    addOptions(parser);
    const QList<Mode> all = modes();

    if (!parser.parse(arguments)) {
        // No unknown names means another kind of mistake, such as --report without its value, and
        // the parser's own text explains it. Otherwise all unknown names are listed together.
        const QStringList unknown = parser.unknownOptionNames();
        return fail((unknown.isEmpty()
                         ? u"Komut satırı hatalı: %1"_s.arg(parser.errorText())
                         : u"Bilinmeyen komut satırı seçeneği: %1"_s.arg(unknown.join(u", "_s)))
                    + u"\nSeçenekleri görmek için: velindo --help"_s);
    }
    if (parser.isSet(u"help"_s)) {
        m_out << parser.helpText() << Qt::flush;
        return 0;
    }
    if (parser.isSet(u"version"_s)) {
        m_out << programTitle() << u' ' << OptionHelp::version() << Qt::endl;
        return 0;
    }
    // A stray word is refused rather than ignored: in "--apply-site a.json b.json" the second name
    // belongs to no option.
    if (!parser.positionalArguments().isEmpty())
        return fail(
            u"Beklenmeyen komut satırı değeri: %1"_s.arg(parser.positionalArguments().join(u' ')));

    // The parser is local to run() and modes see only the StartUp, so the options are copied
    // first. This covers all modes, not just the chosen one; a value not given is stored as an
    // empty string, while only flags that are set enter m_flags.
    for (const Mode &mode : all) {
        if (!mode.valueName.isEmpty())
            m_optionValues.insert(mode.name, parser.value(mode.name));
        for (const QString &name : mode.valueOptions)
            m_optionValues.insert(name, parser.value(name));
        for (const QString &name : mode.flagOptions) {
            if (parser.isSet(name))
                m_flags << name;
        }
    }

    // Set before the first failure that can follow, so that even an unreadable settings file is
    // reported as one journal line.
    m_journalLines = parser.isSet(u"serve"_s) || parser.isSet(u"backup"_s);
    m_settings = std::make_unique<AppSettings>(parser.value(kSettingsOption));
    if (!m_settings->isReadable())
        return fail(m_settings->errorText());

    // Uses the path from the command line, not the configured one, and comes before the data
    // folder and the configured database are looked at. The settings are still needed for the
    // server user and password.
    if (parser.isSet(kCreateOption)) {
        const QString path = parser.value(kCreateOption);
        return prepareFirebird(path) ? createDatabaseAt(path) : 1;
    }
    // A service asks nobody: a missing database is said and it ends.
    if (parser.isSet(u"serve"_s) && !QFileInfo::exists(m_settings->databasePath()))
        return fail(missingServiceDatabaseText(m_settings->databasePath()));
    // Like the check for --serve, this comes before ensureDatabaseFile() and so wins over
    // --ensure-database. Otherwise a wrong path could lead to a new, empty database being backed
    // up.
    if (parser.isSet(u"backup"_s) && !QFileInfo::exists(m_settings->databasePath()))
        return fail(u"Yedek alınmadı: veritabanı dosyası bulunamadı: %1. Ayar dosyasındaki "
                    "DatabasePath değerini denetleyin."_s.arg(
                        QDir::toNativeSeparators(m_settings->databasePath())));
    if (!prepareDataFolder() || !prepareFirebird(m_settings->databasePath()))
        return 1;
    // Answered once Firebird is prepared but before the database file is looked for, so the file
    // need not exist yet.
    if (parser.isSet(kFirebirdEnvOption)) {
        m_out << FirebirdEnvironment::exportLines(FirebirdEnvironment::current()) << Qt::flush;
        return 0;
    }
    // Answering No to the question also ends with 1, without a further message.
    if (!ensureDatabaseFile(parser.isSet(kEnsureOption)))
        return 1;

    m_dm = std::make_unique<DataModule>(*m_settings);
    QString error;
    if (!m_dm->open(&error))
        return fail(error);
    // Warnings do not stop the start; the mode or window still follows.
    for (const QString &warning : m_dm->openWarnings())
        m_dialogs.message(Dialogs::Icon::Warning, programTitle(),
                          m_journalLines ? JournalLine::format(JournalLine::Warning, warning)
                                         : warning);

    // Only one mode runs: "--serve --check" does the check and returns. Modes use the data module
    // without testing it, which holds because they are reached only after open() succeeded.
    for (const Mode &mode : all) {
        if (parser.isSet(mode.name))
            return mode.run(*this);
    }

    // Hand-over to the main window.
    if (!m_parts.openMainWindow)
        return 0;
    // The window is kept in a member so that it lives on after run() returns. The result is not an
    // exit code: the caller has to start the event loop.
    m_mainWindow = m_parts.openMainWindow(*m_dm, m_dialogs);
    return RunEventLoop;
}

int StartUp::createDatabaseAt(const QString &path)
{
    QString error;
    if (!DatabaseCreator::create(path, m_settings->serverUser(), m_settings->serverPassword(),
                                 &error, databaseCreationStep))
        return fail(error);
    m_out << u"Veritabanı oluşturuldu: %1"_s.arg(QDir::toNativeSeparators(path)) << Qt::endl;
    return 0;
}

// Called before the database is created or opened. The signal handling must follow prepare(), or
// the client's own handlers would replace it; the null test keeps a second call from installing it
// twice.
bool StartUp::prepareFirebird(const QString &databasePath)
{
    QString error;
    if (!FirebirdEnvironment::prepare(databasePath, &error)) {
        fail(error);
        return false;
    }
    if (m_parts.quitOnSignal && !m_quitOnSignal)
        m_quitOnSignal = std::make_unique<QuitOnSignal>();
    return true;
}

// mkpath() also makes missing parent folders.
bool StartUp::prepareDataFolder()
{
    const QString folder = m_settings->dataFolder();
    if (QDir(folder).exists() || QDir().mkpath(folder))
        return true;
    fail(u"Veri klasörü oluşturulamadı: %1\n\nAyar dosyasındaki DataFolder değerini ya da "
         "klasörün izinlerini denetleyin."_s.arg(QDir::toNativeSeparators(folder)));
    return false;
}

// True means a file is there, not that it is a usable database; that shows only at open(). False
// comes either from a declined question, which is silent, or from a failed creation, which has
// been reported.
bool StartUp::ensureDatabaseFile(bool withoutAsking)
{
    const QString path = m_settings->databasePath();
    if (QFileInfo::exists(path))
        return true;
    const QString shown = QDir::toNativeSeparators(path);
    if (!withoutAsking
        && !m_dialogs.askYesNo(Dialogs::Icon::Question, programTitle(),
                               u"Veritabanı dosyası bulunamadı:\n%1\n\nBoş bir veritabanı "
                               "oluşturulsun mu?"_s.arg(shown),
                               Dialogs::Preferred::Yes))
        return false;
    QString error;
    if (!DatabaseCreator::create(path, m_settings->serverUser(), m_settings->serverPassword(),
                                 &error, databaseCreationStep)) {
        fail(error);
        return false;
    }
    return true;
}

// Nothing is tested here: the mode is reached only once the database is open, so printing the path
// is the whole check.
int StartUp::printOpenedDatabase(StartUp &startUp)
{
    startUp.out() << u"Veritabanı açıldı: %1"_s.arg(
        QDir::toNativeSeparators(startUp.settings()->databasePath()))
                  << Qt::endl;
    return 0;
}
