#pragma once

#include <QString>

#include <cstdio>
#include <cstdlib>

// A property that must hold for every input. When it does not, the target stops the way a sanitizer finding does, so
// that libFuzzer keeps the input as the reproducer.
#define FUZZ_CHECK(condition)                                                                                          \
    do {                                                                                                               \
        if (!(condition)) {                                                                                            \
            std::fprintf(stderr, "%s:%d: property does not hold: %s\n", __FILE__, __LINE__, #condition);               \
            std::abort();                                                                                              \
        }                                                                                                              \
    } while (false)

// libFuzzer's input as the text the readers get from a file or a database.
inline QString FuzzText(const uint8_t* data, size_t size) {
    return QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
}
