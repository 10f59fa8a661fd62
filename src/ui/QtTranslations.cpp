/*
 * Sets the default locale before loading the texts, so the locale is Turkish even when the load
 * fails.
 */
#include "QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

using namespace Qt::StringLiterals;

bool installTurkishQtTexts(QCoreApplication &app)
{
    const QLocale turkish(QLocale::Turkish, QLocale::Turkey);
    QLocale::setDefault(turkish);
    auto *translator = new QTranslator(&app);
    // The language is appended to the name, giving files such as qtbase_tr.qm.
    if (!translator->load(turkish, u"qtbase"_s, u"_"_s,
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}
