#pragma once

#include "i18n/ui/ApplyLanguage.h"

// Windows made while the scope lives take their texts from the forms file (no font, no character set); the
// previous forms language comes back at its end.
class FormsFileScope {
public:
    explicit FormsFileScope(const QString& file = {}) : FPrevious(SetFormsLanguageSource({})) { use(file); }
    ~FormsFileScope() { SetFormsLanguageSource(FPrevious); }
    FormsFileScope(const FormsFileScope&) = delete;
    FormsFileScope& operator=(const FormsFileScope&) = delete;

    void use(const QString& file) {
        SetFormsLanguageSource([file] { return TFormsLanguage{file, std::nullopt, -1}; });
    }

private:
    TFormsLanguageSource FPrevious;
};
