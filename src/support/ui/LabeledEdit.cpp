#include "LabeledEdit.h"

#include <QVBoxLayout>

TLabeledEdit::TLabeledEdit(QWidget* parent) : QWidget(parent), FLabel(new QLabel(this)), FEdit(new QLineEdit(this)) {
    // The parts carry names of the toolkit's own kind so that the language files see only the labelled edit.
    FLabel->setObjectName(QStringLiteral("qt_editlabel"));
    FEdit->setObjectName(QStringLiteral("qt_edit"));
    FLabel->setBuddy(FEdit);
    setFocusProxy(FEdit);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(3);
    layout->addWidget(FLabel);
    layout->addWidget(FEdit);
}
