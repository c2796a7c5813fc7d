#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class FrmOptions;
}

// The options dialog: shows the user's options and stores the edited ones into them on OK (nothing is written to
// the settings here; that happens at exit).
class TFrmOptions : public QDialog {
    Q_OBJECT
public:
    explicit TFrmOptions(QWidget* parent = nullptr);
    ~TFrmOptions() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void cbDefaultCharSetClick();
    void btnokClick();

    std::unique_ptr<Ui::FrmOptions> ui;
};
