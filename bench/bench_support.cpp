// Costs of the support layer that run often: the cipher on passwords and stored values, and opening a settings key
// (every open reads the settings file, so its size matters).
#include "support/Cipher.h"
#include "support/Registry.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

namespace {

void BM_EncryptPassword(benchmark::State& state) {
    const QString password(int(state.range(0)), u'p');
    for (auto _ : state)
        benchmark::DoNotOptimize(EncryptPassword(password));
}
BENCHMARK(BM_EncryptPassword)->Arg(8)->Arg(128);

void BM_StrEncryptDecrypt(benchmark::State& state) {
    const QString text(int(state.range(0)), u's');
    for (auto _ : state)
        benchmark::DoNotOptimize(StrDecrypt(StrEncrypt(text)));
}
BENCHMARK(BM_StrEncryptDecrypt)->Arg(8)->Arg(256);

// A settings file with a connection history of range(0) entries of eight values each.
void BM_OpenSettingsKey(benchmark::State& state) {
    QTemporaryDir dir;
    RegistryStore store(dir.filePath("registry.reg"));
    {
        Registry reg(store);
        for (int i = 0; i < state.range(0); ++i) {
            reg.openKey(QStringLiteral("\\Software\\Qir Paperwell Manager\\DBPool\\%1").arg(i), true);
            for (const char* name : {"DBType", "Server", "DBName", "Port", "User", "Pwd", "LastOpenTime", "Ver"})
                reg.writeString(name, QStringLiteral("value of %1 %2").arg(name).arg(i));
        }
    }
    for (auto _ : state) {
        Registry reg(store);
        benchmark::DoNotOptimize(reg.openKeyReadOnly(QStringLiteral("Software\\Qir Paperwell Manager")));
    }
}
BENCHMARK(BM_OpenSettingsKey)->Arg(12)->Arg(200);

void BM_SaveOneValue(benchmark::State& state) {
    QTemporaryDir dir;
    RegistryStore store(dir.filePath("registry.reg"));
    for (auto _ : state) {
        Registry reg(store);
        reg.openKey(QStringLiteral("Software\\Qir Paperwell Manager"), true);
        reg.writeInteger(QStringLiteral("ShowLogo"), 1);
        benchmark::DoNotOptimize(reg.closeKey());
    }
}
BENCHMARK(BM_SaveOneValue);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
