// Costs of the windows' layer: selecting a skin of a few MB, most of it escapes (as an icon font's characters are
// written), until a window is styled by it.
#include "support/ui/QtTheme.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>

namespace {

void BM_SetSkinWithEscapes(benchmark::State& state) {
    QTemporaryDir dir;
    const QByteArray rule = "QLabel#lbl { qproperty-text: \"\\e001\\e002\\0041 x\"; color: #123456; }\n";
    QByteArray sheet;
    while (sheet.size() < state.range(0) * 1024)
        sheet += rule;
    // Skins stay listed under their first file: every run gets a name of its own.
    static int run = 0;
    const QString name = QStringLiteral("Icons%1").arg(++run);
    QFile out(dir.filePath(name + QStringLiteral(".skn")));
    if (!out.open(QIODevice::WriteOnly) || out.write(sheet) != sheet.size()) {
        state.SkipWithError("cannot write the skin file");
        return;
    }
    out.close();
    LoadSkins(dir.path(), QStringLiteral("*.skn"), nullptr);
    for (auto _ : state) {
        SetSkin(name);
        QLabel label;
        label.setObjectName(QStringLiteral("lbl"));
        label.ensurePolished();
        if (label.text() != QString::fromUtf16(u"\ue001\ue002A x")) {
            state.SkipWithError("the skin did not reach the window");
            break;
        }
        state.PauseTiming();
        SetSkin(DefaultSkinName);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SetSkinWithEscapes)->Arg(256)->Arg(1024)->Arg(4096)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
