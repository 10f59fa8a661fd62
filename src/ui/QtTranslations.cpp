/*
 * Turns Qt's texts Turkish with two translators owned by the application. Qt asks the one
 * installed last first and goes on to the next on a null answer, so the qtbase file is asked first
 * and the small table fills its gaps.
 */
#include "QtTranslations.h"

#include <QCoreApplication>
#include <QHash>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

using namespace Qt::StringLiterals;

namespace {

// Qt 6 moved the file dialog's kind names ("Folder", "File") to a context the shipped Turkish
// translation does not have yet, so the dialog said "Folder" among Turkish texts.
class MissingQtTexts : public QTranslator
{
public:
    using QTranslator::QTranslator;

    // No file is loaded here, so the base class would report this translator as empty.
    bool isEmpty() const override { return false; }

    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        // A null string tells Qt to go on looking elsewhere.
        if (qstrcmp(context, "QAbstractFileIconProvider") != 0)
            return QString();
        static const QHash<QByteArray, QString> texts{
            {"Drive", u"Sürücü"_s},   {"Folder", u"Klasör"_s},      {"Shortcut", u"Kısayol"_s},
            {"Alias", u"Takma Ad"_s}, {"%1 File", u"%1 Dosyası"_s}, {"File", u"Dosya"_s},
        };
        return texts.value(QByteArray(sourceText));
    }
};

} // namespace

bool installTurkishQtTexts(QCoreApplication &app)
{
    const QLocale turkish(QLocale::Turkish, QLocale::Turkey);
    QLocale::setDefault(turkish);
    QCoreApplication::installTranslator(new MissingQtTexts(&app));
    auto *translator = new QTranslator(&app);
    if (!translator->load(turkish, u"qtbase"_s, u"_"_s,
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        // The Turkish locale and the small table stay in force after this failure.
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

void preferTurkishDates()
{
    // True for a variable that is unset as well as for one set to nothing.
    if (qEnvironmentVariableIsEmpty("LC_ALL") && qEnvironmentVariableIsEmpty("LC_TIME"))
        qputenv("LC_TIME", "tr_TR.UTF-8");
}
