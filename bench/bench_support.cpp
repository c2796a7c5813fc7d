// Costs of the support layer that run often: the cipher on passwords and stored values, opening a settings key
// (every open reads the settings file, so its size matters, also in absurd shapes), and loading a dialog language file.
#include "i18n/LanStr.h"
#include "i18n/LanguageFiles.h"
#include "support/Cipher.h"
#include "support/Registry.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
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

// A dialog file with range(0) texts, one key in twenty written a second time in other letters (the first counts).
void BM_LoadLanguageStrings(benchmark::State& state) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Big.dlg"));
    QByteArray text = "[Info]\nlanguage=English\n[Language]\n";
    for (int i = 0; i < state.range(0); ++i) {
        text += "TextKey" + QByteArray::number(i) + "=The text number " + QByteArray::number(i) + "#cr#\n";
        if (i % 20 == 0)
            text += "TEXTKEY" + QByteArray::number(i) + "=a later duplicate\n";
    }
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size()) {
        state.SkipWithError("cannot write the language file");
        return;
    }
    out.close();
    for (auto _ : state)
        LoadLanguageStrings(file, QStringLiteral("Language"));
    state.counters["texts"] = double(LanguageStrs().size());
}
BENCHMARK(BM_LoadLanguageStrings)->Arg(1000)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond);

const QByteArray FileHeader = "Windows Registry Editor Version 5.00\n\n";

// One key with range(0) values, read from the file: the time grows with the number of values, not with its square.
void BM_LoadKeyWithManyValues(benchmark::State& state) {
    QTemporaryDir dir;
    RegistryStore store(dir.filePath("registry.reg"));
    QByteArray text = FileHeader + "[HKEY_CURRENT_USER\\Software\\Qir Paperwell Manager]\n";
    for (int i = 0; i < state.range(0); ++i)
        text += "\"Value" + QByteArray::number(i) + "\"=\"text\"\n";
    QFile file(store.filePath());
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        state.SkipWithError("cannot write the settings file");
    file.close();
    for (auto _ : state)
        benchmark::DoNotOptimize(store.load());
}
BENCHMARK(BM_LoadKeyWithManyValues)->RangeMultiplier(10)->Range(1000, 300000)->Unit(benchmark::kMillisecond);

// One key with range(0) subkeys, listed in the reverse of their order.
void BM_ReadKeyWithManySubkeys(benchmark::State& state) {
    QByteArray text = FileHeader;
    for (int i = int(state.range(0)); i > 0; --i)
        text += "[HKEY_CURRENT_USER\\Software\\Many\\Key" + QByteArray::number(i) + "]\n";
    for (auto _ : state)
        benchmark::DoNotOptimize(RegFile::read(text));
}
BENCHMARK(BM_ReadKeyWithManySubkeys)->RangeMultiplier(10)->Range(1000, 300000)->Unit(benchmark::kMillisecond);

// A key range(0) levels deep, read and written again; beyond MaxKeyDepth the reading stops at the key as damage.
void BM_ReadAndWriteDeepKey(benchmark::State& state) {
    QByteArray text = FileHeader + "[HKEY_CURRENT_USER";
    for (int i = 1; i < state.range(0); ++i)
        text += "\\a";
    text += "]\n\"Name\"=\"text\"\n";
    for (auto _ : state) {
        RegFile::ReadResult read = RegFile::read(text);
        benchmark::DoNotOptimize(RegFile::serialize(read.tree));
    }
}
BENCHMARK(BM_ReadAndWriteDeepKey)->Arg(16)->Arg(MaxKeyDepth)->Arg(300000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
