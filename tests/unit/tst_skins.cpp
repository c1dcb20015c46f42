// The committed pictures in assets/ against the generator in tools/skins/:
// same set, sizes the windows expect, pixel-for-pixel what the generator
// draws now, hard edges against the key colour, and the pixels that decide
// where clicks go.

#include "skins.h"

#include <QDir>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QSet>
#include <QtTest>

namespace {

// Key colour as an opaque ARGB value; pixel checks compare only its RGB bits, and the full value
// with alpha is what the palette lookup in edgesAgainstKeyAreHard expects to find.
constexpr QRgb kKey = 0xffff00ff;

bool isKey(QRgb p) {
    // Masks off the alpha byte, so a pixel matches the key whatever its alpha; committed pictures
    // are converted to RGB32, whose alpha is always 0xff anyway.
    return (p & 0xffffff) == (kKey & 0xffffff);
}

// Close to the key colour but not it: such a pixel would show as a pink
// speck instead of letting the window below show through.
bool nearKey(QRgb p) {
    // Red and blue at least 224 and green at most 32 count as near; for example 0xffe010f0 (red
    // 224, green 16, blue 240) is flagged, while the exact key is excluded by the first test.
    return !isKey(p) && qRed(p) >= 224 && qGreen(p) <= 32 && qBlue(p) >= 224;
}

QString assetsDir() {
    // Read on every call; initTestCase fails the run first if RD_SOURCE_DIR is not set, so later
    // tests never build a path from an unset variable.
    return qEnvironmentVariable("RD_SOURCE_DIR") + QStringLiteral("/assets");
}

QImage committed(const QString& file) {
    const QImage img(assetsDir() + QLatin1Char('/') + file);
    // A missing or unreadable file comes back as a null image for the caller to check; otherwise
    // it is converted to RGB32 so that pixel() values compare directly with generator output,
    // which gets the same conversion.
    return img.isNull() ? img : img.convertToFormat(QImage::Format_RGB32);
}

// Every picture the windows load, with the size the window gives it.
const QList<std::pair<QString, QSize>>& expected() {
    // Built once, on first use, by the immediately invoked lambda; every test and data function
    // shares this one list as the reference set of names and sizes.
    static const QList<std::pair<QString, QSize>> list = [] {
        QList<std::pair<QString, QSize>> l = {
            {"bl.png", {349, 484}},          {"bl_hover1.png", {16, 15}},
            {"bl_hover2.png", {19, 17}},     {"bl_hover3.png", {19, 18}},
            {"bl_hover4.png", {20, 20}},     {"bl_hover5.png", {16, 17}},
            {"bl_hover6.png", {18, 18}},     {"bl_hover7.png", {18, 18}},
            {"bl_row.png", {504, 16}},       {"zqd.png", {100, 98}},
            {"zqd_bar.png", {100, 5}},       {"zqd_move.png", {100, 5}},
            {"zstop.png", {274, 55}},        {"ok.png", {20, 16}},
            {"ed.png", {186, 140}},          {"ed_save.png", {81, 17}},
            {"ed_save_hover.png", {81, 17}}, {"blb.png", {192, 430}},
            {"blb_list.png", {173, 1401}},   {"blb_hover1.png", {16, 14}},
            {"blb_hover2.png", {16, 14}},    {"blb_help.png", {173, 85}},
            {"zhlp.png", {120, 87}},         {"zhlp_hover1.png", {107, 19}},
            {"zhlp_hover2.png", {86, 19}},   {"zhlp_hover3.png", {86, 19}},
            {"zhlp_hover4.png", {48, 16}},   {"zhlp_dot.png", {20, 19}},
            {"tsz.png", {396, 223}},         {"tsz_hover1.png", {55, 20}},
            {"tsz_hover2.png", {31, 30}},    {"tsz_hover3.png", {30, 30}},
            {"tsz_hover4.png", {82, 19}},    {"tsz_ero1.png", {130, 20}},
            {"tsz_ero2.png", {130, 20}},     {"tuo1.png", {135, 25}},
            {"tuo2.png", {135, 25}},         {"tuo1_ok.png", {109, 17}},
            {"tuo2_ok.png", {109, 17}},      {"tuo3.png", {25, 25}},
        };
        // Numbered series are appended after the fixed entries, e.g. bl_edit1.png to bl_edit6.png,
        // each 20x16.
        for (int n = 1; n <= 6; ++n)
            l.append({QStringLiteral("bl_edit%1.png").arg(n), {20, 16}});
        for (int n = 1; n <= 10; ++n)
            l.append({QStringLiteral("bl_eye%1.png").arg(n), {11, 11}});
        // Icons are square, with the side taken from the name: icon48.png must be 48x48.
        for (int s : {16, 22, 24, 32, 48, 64, 128, 256, 512})
            l.append({QStringLiteral("icon%1.png").arg(s), {s, s}});
        return l;
    }();
    return list;
}

// Rebuilt on every call, i.e. once per data row. A name drawn twice keeps only the last Picture
// here; generatorDrawsTheSetTheWindowsLoad is what catches such duplicates.
QHash<QString, rd::skins::Picture> generated() {
    QHash<QString, rd::skins::Picture> byName;
    for (const rd::skins::Picture& p : rd::skins::all())
        byName.insert(p.file, p);
    return byName;
}

// Shared by two data functions, so the pixel comparison and the edge check each get one row per
// expected picture, named after its file.
void addPictureRows() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QSize>("size");
    for (const auto& [file, size] : expected())
        QTest::newRow(qPrintable(file)) << file << size;
}

// Pictures that must not show the key colour anywhere: hover faces and other
// pictures laid over a window's face (a key pixel there would punch a
// click-through hole into a button), the unkeyed editor, and the icons.
QStringList fullyOpaque() {
    QStringList l;
    for (const auto& [file, size] : expected()) {
        Q_UNUSED(size);
        // Matching is by name pattern: "hover" catches every hover face, the "ed" prefix covers
        // ed.png, ed_save.png and ed_save_hover.png, and "zqd_" takes zqd_bar.png and zqd_move.png
        // but not zqd.png itself.
        if (file.contains(QLatin1String("hover")) || file.startsWith(QLatin1String("bl_edit")) ||
            file.startsWith(QLatin1String("bl_eye")) || file.startsWith(QLatin1String("icon")) ||
            file.startsWith(QLatin1String("ed")) || file.startsWith(QLatin1String("zqd_")) ||
            file.startsWith(QLatin1String("tsz_ero")) || file.endsWith(QLatin1String("_ok.png")) ||
            file == QLatin1String("blb_list.png") || file == QLatin1String("blb_help.png") ||
            file == QLatin1String("zhlp_dot.png"))
            l << file;
    }
    return l;
}

// Formats a point as "(x, y)" for failure messages.
QString at(QPoint p) {
    return QStringLiteral("(%1, %2)").arg(p.x()).arg(p.y());
}

} // namespace

class TestSkins : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // Any failure here stops the whole class, so a bad source path gives one clear message
        // instead of one failed row per picture.
        QVERIFY2(qEnvironmentVariableIsSet("RD_SOURCE_DIR"),
                 "RD_SOURCE_DIR must name the source tree");
        QVERIFY2(QDir(assetsDir()).exists(), qPrintable(assetsDir()));
    }

    void generatorDrawsTheSetTheWindowsLoad() {
        QSet<QString> want;
        for (const auto& [file, size] : expected())
            want.insert(file);
        QSet<QString> have;
        for (const rd::skins::Picture& p : rd::skins::all()) {
            // Checked before insertion, since the set would silently absorb a duplicate and the
            // comparison below could not see it.
            QVERIFY2(!have.contains(p.file), qPrintable(p.file + " is drawn twice"));
            have.insert(p.file);
        }
        // Set equality fails both on a picture the windows load that is not drawn and on a drawn
        // picture nobody loads.
        QCOMPARE(have, want);
    }

    void assetsHoldNoOtherPictures() {
        QSet<QString> want;
        for (const auto& [file, size] : expected())
            want.insert(file);
        const QStringList onDisk =
            QDir(assetsDir()).entryList({QStringLiteral("*.png")}, QDir::Files);
        for (const QString& f : onDisk)
            QVERIFY2(want.contains(f), qPrintable(f + " is not drawn by the generator"));
    }

    void committedPictureIsWhatTheGeneratorDraws_data() { addPictureRows(); }
    // Checks in order the size in the generator's table, the size it actually draws, and the size
    // on disk, all against the expected list, and only then compares pixels.
    void committedPictureIsWhatTheGeneratorDraws() {
        QFETCH(QString, file);
        QFETCH(QSize, size);
        const auto byName = generated();
        QVERIFY2(byName.contains(file), qPrintable(file + " is not drawn by the generator"));
        const rd::skins::Picture pic = byName.value(file);
        QCOMPARE(pic.size, size);
        const QImage drawn = pic.draw().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(drawn.size(), size);

        const QImage disk = committed(file);
        QVERIFY2(!disk.isNull(), qPrintable(file + " is missing from assets/ or unreadable"));
        QCOMPARE(disk.size(), size);
        for (int y = 0; y < size.height(); ++y) {
            for (int x = 0; x < size.width(); ++x) {
                // QFAIL leaves the function, so each row reports only the first differing pixel in
                // row-major order, with both values in hex.
                if (disk.pixel(x, y) != drawn.pixel(x, y))
                    QFAIL(qPrintable(QStringLiteral("%1 differs at %2: committed %3, drawn %4; "
                                                    "redraw with rd_skins --out assets")
                                         .arg(file, at({x, y}))
                                         .arg(disk.pixel(x, y), 8, 16)
                                         .arg(drawn.pixel(x, y), 8, 16)));
            }
        }
    }

    void edgesAgainstKeyAreHard_data() { addPictureRows(); }
    // A pixel is flagged if it is near the key anywhere in the picture, or if it is not key and
    // has a key pixel directly left, right, above or below while its colour is not in the
    // generator's palette, i.e. a blended shade on the key edge.
    void edgesAgainstKeyAreHard() {
        QFETCH(QString, file);
        const QImage img = committed(file);
        QVERIFY2(!img.isNull(), qPrintable(file));
        const QList<QRgb> palette = rd::skins::palette();
        // The palette must include the key itself, confirming it is the same palette the generator
        // draws with.
        QVERIFY(palette.contains(kKey));

        int violations = 0;
        QString first;
        auto keyAt = [&](int x, int y) {
            // Positions outside the picture never count as key, so the picture border alone does
            // not make a pixel an edge pixel.
            return x >= 0 && y >= 0 && x < img.width() && y < img.height() &&
                   isKey(img.pixel(x, y));
        };
        for (int y = 0; y < img.height(); ++y) {
            for (int x = 0; x < img.width(); ++x) {
                const QRgb p = img.pixel(x, y);
                bool bad = nearKey(p);
                if (!isKey(p) &&
                    (keyAt(x - 1, y) || keyAt(x + 1, y) || keyAt(x, y - 1) || keyAt(x, y + 1)))
                    bad = bad || !palette.contains(p | 0xff000000);
                // Post-increment means only the very first violation records its position; the
                // rest are just counted.
                if (bad && violations++ == 0) first = at({x, y});
            }
        }
        QVERIFY2(violations == 0,
                 qPrintable(QStringLiteral("%1: %2 blended pixels next to the key colour, the "
                                           "first at %3")
                                .arg(file)
                                .arg(violations)
                                .arg(first)));
    }

    // Areas that must be opaque: every button's hit rectangle (a click on a
    // key pixel would pass through the window), and whole pictures laid over
    // a face. An empty rectangle means the whole picture.
    void opaqueWhereClicksBelong_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QRect>("area");
        // The sixth rectangle starts at x = -1; the test intersects with the picture, so it checks
        // (0, 426) with width 17.
        const QList<QRect> panelButtons = {{24, 405, 16, 15}, {18, 420, 19, 17}, {27, 435, 19, 18},
                                           {45, 437, 20, 20}, {61, 427, 16, 17}, {-1, 426, 18, 18},
                                           {4, 459, 18, 18}};
        for (int k = 0; k < panelButtons.size(); ++k)
            QTest::addRow("bl button %d", k + 1) << "bl.png" << panelButtons[k];
        QTest::newRow("bl eye") << "bl.png" << QRect(42, 405, 11, 11);
        QTest::newRow("bl_row bar") << "bl_row.png" << QRect(15, 0, 489, 16);
        QTest::newRow("zqd bar") << "zqd.png" << QRect(0, 93, 100, 5);
        QTest::newRow("ok centre") << "ok.png" << QRect(8, 6, 4, 4);
        QTest::newRow("blb help button") << "blb.png" << QRect(134, 1, 16, 14);
        QTest::newRow("blb exit button") << "blb.png" << QRect(153, 1, 16, 14);
        QTest::newRow("blb viewport") << "blb.png" << QRect(4, 19, 173, 406);
        QTest::newRow("blb scroll bar") << "blb.png" << QRect(180, 230, 8, 151);
        const QList<QRect> menu = {{10, 3, 107, 19}, {10, 26, 86, 19}, {10, 49, 86, 19},
                                   {36, 71, 48, 16}, {97, 26, 20, 19}, {97, 49, 20, 19}};
        for (int k = 0; k < menu.size(); ++k)
            QTest::addRow("zhlp area %d", k + 1) << "zhlp.png" << menu[k];
        const QList<QRect> settings = {
            {326, 5, 55, 20}, {14, 31, 31, 30}, {15, 69, 30, 30}, {271, 105, 82, 19}};
        for (int k = 0; k < settings.size(); ++k)
            QTest::addRow("tsz button %d", k + 1) << "tsz.png" << settings[k];
        QTest::newRow("tuo1 cross centre") << "tuo1.png" << QRect(12, 12, 1, 1);
        QTest::newRow("tuo2 cross centre") << "tuo2.png" << QRect(12, 12, 1, 1);
        QTest::newRow("tuo3 arrow tip") << "tuo3.png" << QRect(3, 2, 1, 1);
        // A default QRect is null, which the test reads as the whole picture.
        for (const QString& f : fullyOpaque())
            QTest::newRow(qPrintable(f)) << f << QRect();
    }
    void opaqueWhereClicksBelong() {
        QFETCH(QString, file);
        QFETCH(QRect, area);
        const QImage img = committed(file);
        QVERIFY2(!img.isNull(), qPrintable(file));
        // Clipping to the picture keeps rows such as the one starting at x = -1 inside the image;
        // if nothing is left, the row fails rather than passing without checking a pixel.
        const QRect r = area.isNull() ? img.rect() : area.intersected(img.rect());
        QVERIFY(!r.isEmpty());
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                if (isKey(img.pixel(x, y)))
                    QFAIL(qPrintable(file + " is see-through at " + at({x, y})));
    }

    // Areas that must be key colour, so that the window below shows and
    // takes the clicks.
    void keyWhereClicksPassThrough_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QRect>("area");
        QTest::newRow("bl phrase rows") << "bl.png" << QRect(96, 0, 253, 484);
        QTest::newRow("bl above the figure") << "bl.png" << QRect(0, 0, 96, 395);
        QTest::newRow("bl_row around the blossom") << "bl_row.png" << QRect(0, 0, 1, 1);
        QTest::newRow("ok top left") << "ok.png" << QRect(0, 0, 1, 1);
        QTest::newRow("ok top right") << "ok.png" << QRect(19, 0, 1, 1);
        QTest::newRow("ok bottom left") << "ok.png" << QRect(0, 15, 1, 1);
        QTest::newRow("ok bottom right") << "ok.png" << QRect(19, 15, 1, 1);
        QTest::newRow("tuo1 beside the cross") << "tuo1.png" << QRect(25, 0, 110, 25);
        QTest::newRow("tuo2 beside the cross") << "tuo2.png" << QRect(25, 0, 110, 25);
        QTest::newRow("tuo1 cross corner") << "tuo1.png" << QRect(0, 0, 4, 4);
        QTest::newRow("tuo3 left of the tip") << "tuo3.png" << QRect(0, 0, 3, 25);
        QTest::newRow("tuo3 above the tip") << "tuo3.png" << QRect(0, 0, 25, 2);
        QTest::newRow("tuo3 lower left") << "tuo3.png" << QRect(0, 16, 8, 9);
        QTest::newRow("zqd top left") << "zqd.png" << QRect(0, 0, 10, 10);
        QTest::newRow("zstop corner") << "zstop.png" << QRect(0, 0, 1, 1);
        QTest::newRow("blb beside the body") << "blb.png" << QRect(182, 25, 10, 190);
    }
    void keyWhereClicksPassThrough() {
        QFETCH(QString, file);
        QFETCH(QRect, area);
        const QImage img = committed(file);
        QVERIFY2(!img.isNull(), qPrintable(file));
        // Unlike the opaque test, nothing is clipped here: an area reaching past the picture fails
        // the row.
        QVERIFY(img.rect().contains(area));
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (!isKey(img.pixel(x, y)))
                    QFAIL(qPrintable(file + " is opaque at " + at({x, y})));
    }

    // A hover picture must look different from the resting face under it,
    // or hovering would show nothing.
    void hoverDiffersFromRestingFace_data() {
        QTest::addColumn<QString>("hover");
        QTest::addColumn<QString>("skin");
        QTest::addColumn<QPoint>("place");
        // These places are the top-left corners of the matching rectangles in the opaque test;
        // with (-1, 426), the hover picture's first column lies outside bl.png and is skipped.
        const QList<QPoint> panel = {{24, 405}, {18, 420}, {27, 435}, {45, 437},
                                     {61, 427}, {-1, 426}, {4, 459}};
        for (int k = 0; k < panel.size(); ++k)
            QTest::addRow("bl %d", k + 1)
                << QStringLiteral("bl_hover%1.png").arg(k + 1) << "bl.png" << panel[k];
        QTest::newRow("blb 1") << "blb_hover1.png"
                               << "blb.png" << QPoint(134, 1);
        QTest::newRow("blb 2") << "blb_hover2.png"
                               << "blb.png" << QPoint(153, 1);
        const QList<QPoint> menu = {{10, 3}, {10, 26}, {10, 49}, {36, 71}};
        for (int k = 0; k < menu.size(); ++k)
            QTest::addRow("zhlp %d", k + 1)
                << QStringLiteral("zhlp_hover%1.png").arg(k + 1) << "zhlp.png" << menu[k];
        const QList<QPoint> settings = {{326, 5}, {14, 31}, {15, 69}, {271, 105}};
        for (int k = 0; k < settings.size(); ++k)
            QTest::addRow("tsz %d", k + 1)
                << QStringLiteral("tsz_hover%1.png").arg(k + 1) << "tsz.png" << settings[k];
        QTest::newRow("ed save") << "ed_save_hover.png"
                                 << "ed.png" << QPoint(53, 121);
    }
    void hoverDiffersFromRestingFace() {
        QFETCH(QString, hover);
        QFETCH(QString, skin);
        QFETCH(QPoint, place);
        const QImage h = committed(hover);
        const QImage s = committed(skin);
        QVERIFY2(!h.isNull() && !s.isNull(), qPrintable(hover + " / " + skin));
        int compared = 0;
        int differing = 0;
        for (int y = 0; y < h.height(); ++y) {
            for (int x = 0; x < h.width(); ++x) {
                const QPoint p = place + QPoint(x, y);
                // Hover pixels that fall outside the resting picture have nothing to compare with
                // and are not counted.
                if (!s.rect().contains(p)) continue;
                ++compared;
                if (h.pixel(x, y) != s.pixel(p)) ++differing;
            }
        }
        // Guards against a place entirely outside the skin, which would otherwise pass with zero
        // of zero differing.
        QVERIFY(compared > 0);
        // At least a tenth of the face changes colour.
        QVERIFY2(differing * 10 >= compared,
                 qPrintable(QStringLiteral("%1 changes only %2 of %3 pixels of %4")
                                .arg(hover)
                                .arg(differing)
                                .arg(compared)
                                .arg(skin)));
    }

    // The resting faces of the editor's save picture are drawn into the
    // editor's background as well, so that it shows before the picture loads.
    void editorBackgroundCarriesTheSaveFace() {
        const QImage bg = committed(QStringLiteral("ed.png"));
        const QImage save = committed(QStringLiteral("ed_save.png"));
        QVERIFY(!bg.isNull() && !save.isNull());
        // The save face's own size, 81x17, is cut from the editor picture at (53, 121) and must
        // match exactly; both come from committed() and so share the RGB32 format.
        QCOMPARE(bg.copy(QRect(QPoint(53, 121), save.size())), save);
    }
};

int main(int argc, char** argv) {
    // Draw exactly as the generator does: off screen, whatever the session.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    TestSkins test;
    // argc and argv are passed on so that QtTest options such as selecting single test functions
    // or data rows still work.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_skins.moc"
