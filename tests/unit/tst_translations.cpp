// Messages in the user's language: Chinese for Chinese locales, English for
// any other, Qt's own buttons included; a failure that ends the run is shown
// and printed as one line in that language.
#include "integration/translations.h"
#include "support/harness.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

#include <cstring>

using namespace rd;
using rd::test::Harness;

class TestTranslations : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void chooseLanguage_data();
    void chooseLanguage();
    void startupFailureMessage_data();
    void startupFailureMessage();
    void qtButtons_data();
    void qtButtons();
    void removedWithTheObject();
};

void TestTranslations::chooseLanguage_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<bool>("chinese");
    QTest::newRow("zh_CN") << "zh_CN" << true;
    QTest::newRow("zh_TW") << "zh_TW" << true;
    QTest::newRow("zh_HK") << "zh_HK" << true;
    QTest::newRow("zh_SG") << "zh_SG" << true;
    QTest::newRow("C") << "C" << false;
    QTest::newRow("en_US") << "en_US" << false;
    QTest::newRow("ja_JP") << "ja_JP" << false;
    QTest::newRow("de_DE") << "de_DE" << false;
}

void TestTranslations::chooseLanguage() {
    QFETCH(QString, locale);
    QFETCH(bool, chinese);
    QCOMPARE(Translations::wantsChinese(QLocale(locale)), chinese);
    Translations t{QLocale(locale)};
    QCOMPARE(t.chinese(), chinese);
}

void TestTranslations::startupFailureMessage_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("expected");
    QTest::newRow("zh_CN") << "zh_CN" << QStringLiteral("Replydeck 无法创建文件夹“%1”：%2。");
    QTest::newRow("C") << "C" << QStringLiteral("Replydeck cannot create the folder \"%1\": %2.");
}

void TestTranslations::startupFailureMessage() {
    QFETCH(QString, locale);
    QFETCH(QString, expected);
    Translations t{QLocale(locale)};
    Harness h;
    // The data folder would have to live below a plain file.
    QVERIFY(rd::test::writeFile(h.dir.file(QStringLiteral("blocker")), "x"));
    h.make(h.dir.file(QStringLiteral("blocker/Replydeck/")));
    h.prog->start();
    QVERIFY(h.prog->ended);
    QCOMPARE(h.prog->exitCode, 1);
    // ERROR_DIRECTORY (267) on Windows, which names the folder in its own way.
    const QString message =
        expected.arg(QDir::toNativeSeparators(h.dir.file(QStringLiteral("blocker/"))),
                     rd::test::systemReason(ENOTDIR, 267));
    QCOMPARE(h.errors, QStringList{message});
    // The same text, one line, for the terminal.
    QCOMPARE(h.printed, QStringList{message});
}

void TestTranslations::qtButtons_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("ok");
    QTest::addColumn<QString>("cancel");
    QTest::newRow("zh_CN") << "zh_CN" << QStringLiteral("确定") << QStringLiteral("取消");
    QTest::newRow("C") << "C" << QStringLiteral("OK") << QStringLiteral("Cancel");
}

void TestTranslations::qtButtons() {
    QFETCH(QString, locale);
    QFETCH(QString, ok);
    QFETCH(QString, cancel);
    Translations t{QLocale(locale)};
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Replydeck"), QStringLiteral("x"),
                    QMessageBox::Ok | QMessageBox::Cancel);
    // Qt puts a mnemonic marker into some button texts.
    QCOMPARE(box.button(QMessageBox::Ok)->text().remove(QLatin1Char('&')), ok);
    QCOMPARE(box.button(QMessageBox::Cancel)->text().remove(QLatin1Char('&')), cancel);
}

void TestTranslations::removedWithTheObject() {
    {
        Translations t{QLocale(QStringLiteral("zh_CN"))};
        QCOMPARE(QCoreApplication::translate("rd::Program", "Start at login"),
                 QStringLiteral("登录时启动"));
    }
    QCOMPARE(QCoreApplication::translate("rd::Program", "Start at login"),
             QStringLiteral("Start at login"));
}

QTEST_MAIN(TestTranslations)
#include "tst_translations.moc"
