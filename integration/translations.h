#pragma once

#include <QLocale>
#include <QTranslator>

namespace rd {

// The program's messages and Qt's own (dialog buttons, command-line help) in
// the language of the locale: Chinese for every Chinese locale, English,
// the language of the source, for any other. Installed for the life of the
// object.
class Translations final {
public:
    explicit Translations(const QLocale& locale = QLocale::system());
    ~Translations();
    Translations(const Translations&) = delete;
    Translations& operator=(const Translations&) = delete;

    // Whether the locale's first user-interface language is Chinese.
    static bool wantsChinese(const QLocale& locale);
    bool chinese() const { return chinese_; }

private:
    QTranslator own_;
    QTranslator qt_;
    bool chinese_ = false;
    bool ownInstalled_ = false;
    bool qtInstalled_ = false;
};

} // namespace rd
