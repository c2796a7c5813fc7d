#include "DatabaseDialog.h"

#include "i18n/ui/ApplyLanguage.h"
#include "support/ui/QtTheme.h"

#include <QLayout>
#include <QPushButton>
#include <QShowEvent>

TDatabaseDialog::TDatabaseDialog(QWidget* parent) : QDialog(parent) {}

void TDatabaseDialog::setUpChooser(TDatabaseChooser* chooser, TDatabaseChooser::TFileUse use, QPushButton* test) {
    FChooser = chooser;
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    PlaceDialog(this);
    chooser->setFileUse(use);
    connect(test, &QPushButton::clicked, chooser, &TDatabaseChooser::TestConnection);
    ApplyFormsLanguage(this);
    // As large as the boxes of the chosen type need, never resized by hand.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

void TDatabaseDialog::showEvent(QShowEvent* event) {
    ApplyThemeColor(this, CurTheme());
    // The window system's own shows (a return from minimised) keep what was typed.
    if (!event->spontaneous())
        FChooser->reload();
    QDialog::showEvent(event);
}
