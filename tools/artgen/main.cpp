// artgen: draws all bitmaps of the program into a resources folder.
//
//   artgen <resources-dir> [--sheets <dir>]
//
// writes <resources-dir>/bitmaps/<number>.png, <resources-dir>/art/*.png and
// the desktop icons <resources-dir>/art/icons/volmira-<size>.png;
// with --sheets it also writes enlarged review sheets into <dir>.
#include <cstdio>
#include <map>

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QString>

#include "artwork.h"
#include "contactsheet.h"
#include "diagrams.h"
#include "toolbar.h"

namespace {

// A failed write is reported and returned rather than ending the run, so the caller can go on with
// the remaining images.
bool Save(const QImage& image, const QString& path)
{
    if (!image.save(path, "PNG")) {
        std::fprintf(stderr, "artgen: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    QGuiApplication application(argc, argv);  // fonts need a GUI application
    const QStringList args = application.arguments();
    // The list includes the program name: 2 entries mean just the folder, 4 mean the folder plus
    // --sheets and its target. Wrong usage exits with 2, failed output with 1.
    if (args.size() != 2 && !(args.size() == 4 && args[2] == QLatin1String("--sheets"))) {
        std::fprintf(stderr, "usage: artgen <resources-dir> [--sheets <dir>]\n");
        return 2;
    }
    const QDir resources(args[1]);
    // mkpath also succeeds when the folder already exists, so the tool can be run again over
    // earlier output.
    if (!resources.mkpath(QStringLiteral("bitmaps")) || !resources.mkpath(QStringLiteral("art"))) {
        std::fprintf(stderr, "artgen: cannot create folders under %s\n", qPrintable(args[1]));
        return 1;
    }

    std::map<int, QImage> diagrams;
    for (int number : DiagramNumbers())
        diagrams[number] = CircuitDiagram(number);
    const std::map<int, QImage> toolbar = ToolbarBitmaps();

    // &= does not short-circuit: the right side runs even after ok has become false. One failed
    // file therefore does not stop the others, and the exit code still reports it.
    bool ok = true;
    std::map<int, QImage> numbered = diagrams;
    // insert keeps the existing entry when a key is already present, so a toolbar number equal to
    // a diagram number would leave that toolbar bitmap unwritten.
    numbered.insert(toolbar.begin(), toolbar.end());
    for (const auto& [number, image] : numbered)
        ok &= Save(image, resources.filePath(QStringLiteral("bitmaps/%1.png").arg(number)));

    const std::map<QString, QImage> art = {
        {QStringLiteral("icon"), ProgramIcon()},
        {QStringLiteral("hand"), HandCursor()},
        {QStringLiteral("logo"), ProductLogo()},
        {QStringLiteral("about-title"), AboutTitle()},
        {QStringLiteral("maker-logo"), MakerLogo()},
    };
    for (const auto& [name, image] : art)
        ok &= Save(image, resources.filePath(QStringLiteral("art/%1.png").arg(name)));
    ok &= resources.mkpath(QStringLiteral("art/icons"));
    for (int size : DesktopIconSizes())
        ok &= Save(ProgramIcon(size), resources.filePath(QStringLiteral("art/icons/volmira-%1.png").arg(size)));

    const QPoint hotSpot = HandCursorHotSpot();
    std::printf("hand cursor hot spot: %d, %d\n", hotSpot.x(), hotSpot.y());

    if (args.size() == 4) {
        const QDir sheets(args[3]);
        // "." stands for the sheets folder itself, which is created along with its missing
        // parents.
        sheets.mkpath(QStringLiteral("."));
        ok &= Save(ContactSheet(diagrams, 2, 1, Qt::lightGray), sheets.filePath(QStringLiteral("diagrams-1x.png")));
        for (const auto& [number, image] : diagrams)
            ok &= Save(Enlarged(image, 3), sheets.filePath(QStringLiteral("diagram-%1-3x.png").arg(number)));
        std::map<int, QImage> rows[4];
        std::map<int, QImage> separators;
        for (const auto& [number, image] : toolbar) {
            // Below 700 the hundreds digit picks the row: 512 would go to 512 / 100 - 3 = 2. The
            // four rows cover 300 to 699, so no toolbar number may be below 300.
            if (number >= 700)
                separators[number] = image;
            else
                rows[number / 100 - 3][number] = image;
        }
        // Turns the row index back into its hundred: row 2 is saved as toolbar-500.png.
        for (int r = 0; r < 4; ++r)
            ok &= Save(ContactSheet(rows[r], 6, 6, Qt::white),
                       sheets.filePath(QStringLiteral("toolbar-%1.png").arg((r + 3) * 100)));
        ok &= Save(ContactSheet(separators, 3, 8, Qt::white), sheets.filePath(QStringLiteral("separators.png")));
        std::map<int, QImage> artSheet;
        int i = 1;
        // ContactSheet captions are integers, so the pieces are numbered in the map's sorted
        // order, starting with about-title as 1, and the printed lines serve as the legend.
        for (const auto& [name, image] : art) {
            std::printf("art %d = %s\n", i, qPrintable(name));
            artSheet[i++] = image;
        }
        ok &= Save(ContactSheet(artSheet, 5, 3, Qt::white), sheets.filePath(QStringLiteral("art-3x.png")));
        ok &= Save(ContactSheet(artSheet, 5, 1, Qt::white), sheets.filePath(QStringLiteral("art-1x.png")));
    }
    return ok ? 0 : 1;
}
