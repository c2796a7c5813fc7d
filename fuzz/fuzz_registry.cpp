// The settings file reader: any file content, however damaged, is read without a fault, and what is read as sound
// is written and read again to the same content.
#include "FuzzCheck.h"

#include "support/RegistryTree.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray file(reinterpret_cast<const char*>(data), qsizetype(size));
    const RegFile::ReadResult content = RegFile::read(file);
    if (!content.sound() && !content.cut)
        return 0;
    // What the console keeps of the file is what it saves next: it must read back as itself.
    const QByteArray saved = RegFile::serialize(content.tree);
    const RegFile::ReadResult again = RegFile::read(saved);
    FUZZ_CHECK(again.sound());
    FUZZ_CHECK(RegFile::serialize(again.tree) == saved);
    return 0;
}
