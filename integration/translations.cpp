#include "integration/translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>

// The compiled translations live in a static library; nothing else would
// pull them into the program.
static void initTranslationResources() {
    Q_INIT_RESOURCE(i18n);
}

namespace rd {

bool Translations::wantsChinese(const QLocale& locale) {
    // The first preference decides: "en_US:zh_CN" in LANGUAGE asks for English.
    const QStringList languages = locale.uiLanguages();
    const QString first = languages.isEmpty() ? locale.name() : languages.first();
    return first == QLatin1String("zh") || first.startsWith(QLatin1String("zh-")) ||
           first.startsWith(QLatin1String("zh_"));
}

Translations::Translations(const QLocale& locale) {
    if (!wantsChinese(locale)) return;
    initTranslationResources();
    // Simplified Chinese serves every Chinese locale; it is embedded.
    chinese_ = own_.load(QStringLiteral(":/i18n/replydeck_zh_CN.qm"));
    if (chinese_) ownInstalled_ = QCoreApplication::installTranslator(&own_);
    // Qt's own texts come from the system (qt6-translations-l10n); without
    // them Qt's buttons stay English and nothing else changes.
    if (qt_.load(QStringLiteral("qtbase_zh_CN"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        qtInstalled_ = QCoreApplication::installTranslator(&qt_);
}

Translations::~Translations() {
    if (qtInstalled_) QCoreApplication::removeTranslator(&qt_);
    if (ownInstalled_) QCoreApplication::removeTranslator(&own_);
}

} // namespace rd
