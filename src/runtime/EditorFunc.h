#pragma once

#include "MyTypes.h"

// The external editors that the product's programs may offer, read from the "Editors" subkey of the given key.
// Entries whose command is blank are left out; the others keep their order.
TEditorRecordArr LoadEditorList(const QString& rootKey, const QString& key);
