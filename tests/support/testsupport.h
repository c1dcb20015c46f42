#pragma once

#include <QString>
#include <QTemporaryDir>

namespace rd::test {

// A fresh, empty data folder for one test; removed with the object.
class TempDataDir {
public:
    TempDataDir() { dir_.setAutoRemove(true); }
    // Path ending with '/', as the store expects.
    QString path() const { return dir_.path() + QLatin1Char('/'); }
    QString file(const QString& name) const { return path() + name; }

private:
    QTemporaryDir dir_;
};

} // namespace rd::test
