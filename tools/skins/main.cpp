// rd_skins: draws every picture of the program.
//
//   rd_skins --out assets                  write all pictures into assets/
//   rd_skins --sheet build/contact-sheet.png  write the contact sheet

#include "skins.h"

#include <QCommandLineParser>
#include <QDir>
#include <QGuiApplication>

#include <cstdio>

int main(int argc, char** argv) {
    // The pictures must not depend on a display: always draw off screen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    QCommandLineParser cli;
    cli.setApplicationDescription(QStringLiteral("Draws the skins of the program."));
    cli.addHelpOption();
    const QCommandLineOption out(QStringLiteral("out"),
                                 QStringLiteral("Write every picture into <dir>."),
                                 QStringLiteral("dir"));
    const QCommandLineOption sheet(
        QStringLiteral("sheet"), QStringLiteral("Write a contact sheet of all pictures to <png>."),
        QStringLiteral("png"));
    cli.addOption(out);
    cli.addOption(sheet);
    // process handles --help and rejects unknown options before the checks below.
    cli.process(app);
    // Status 2 marks a usage error; failures while writing return 1.
    if (!cli.isSet(out) && !cli.isSet(sheet)) {
        std::fputs("rd_skins: nothing to do; give --out <dir> and/or --sheet <png>\n", stderr);
        return 2;
    }

    // One list serves both outputs.
    const QList<rd::skins::Picture> pictures = rd::skins::all();
    if (cli.isSet(out)) {
        const QDir dir(cli.value(out));
        // mkpath also creates missing parent directories.
        if (!dir.exists() && !QDir().mkpath(dir.path())) {
            std::fprintf(stderr, "rd_skins: cannot create %s\n", qPrintable(dir.path()));
            return 1;
        }
        for (const rd::skins::Picture& pic : pictures) {
            const QImage img = pic.draw();
            // Each picture is checked against its declared size before it is saved; the first
            // mismatch or failed write stops the run with status 1, leaving files already written
            // in place.
            if (img.size() != pic.size) {
                std::fprintf(stderr, "rd_skins: %s is %dx%d, expected %dx%d\n",
                             qPrintable(pic.file), img.width(), img.height(), pic.size.width(),
                             pic.size.height());
                return 1;
            }
            const QString path = dir.filePath(pic.file);
            if (!img.save(path, "PNG")) {
                std::fprintf(stderr, "rd_skins: cannot write %s\n", qPrintable(path));
                return 1;
            }
        }
        std::printf("rd_skins: wrote %d pictures to %s\n", int(pictures.size()),
                    qPrintable(dir.path()));
    }
    if (cli.isSet(sheet)) {
        const QString path = cli.value(sheet);
        if (!rd::skins::contactSheet(pictures).save(path, "PNG")) {
            std::fprintf(stderr, "rd_skins: cannot write %s\n", qPrintable(path));
            return 1;
        }
        std::printf("rd_skins: wrote the contact sheet to %s\n", qPrintable(path));
    }
    return 0;
}
