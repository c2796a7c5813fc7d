// Build tool: renders the product's SVG icon as a square PNG of the given size, for the desktop's icon theme, which
// wants fixed sizes beside the scalable picture. Qt's own SVG reader draws it, as the console draws its pictures.
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QTextStream>

int main(int argc, char** argv) {
    // No display is needed to draw into an image, and a build machine may have none.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTextStream err(stderr);
    const QStringList args = app.arguments();
    bool sizeOk = false;
    const int size = args.size() == 4 ? args.at(2).toInt(&sizeOk) : 0;
    if (!sizeOk || size <= 0) {
        err << "Usage: qpw-render-icon SVG SIZE PNG\n";
        return 2;
    }
    QImageReader reader(args.at(1), "svg");
    reader.setScaledSize(QSize(size, size));
    QImage image = reader.read();
    if (image.isNull()) {
        err << args.at(1) << ": " << reader.errorString() << "\n";
        return 1;
    }
    image = image.convertToFormat(QImage::Format_ARGB32);
    if (!image.save(args.at(3), "PNG")) {
        err << "Cannot write " << args.at(3) << "\n";
        return 1;
    }
    return 0;
}
