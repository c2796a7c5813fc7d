#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QWidget>

// A line edit with its own caption label above it. The label's text is the "EditLabel.Caption" of the language
// files; the label's mnemonic ("&Password") moves the focus to the edit.
class TLabeledEdit : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString labelText READ labelText WRITE setLabelText)
    Q_PROPERTY(QString text READ text WRITE setText)
public:
    explicit TLabeledEdit(QWidget* parent = nullptr);

    QLabel* editLabel() const { return FLabel; }
    QLineEdit* edit() const { return FEdit; }

    QString labelText() const { return FLabel->text(); }
    void setLabelText(const QString& text) { FLabel->setText(text); }
    QString text() const { return FEdit->text(); }
    void setText(const QString& text) { FEdit->setText(text); }

private:
    QLabel* FLabel;
    QLineEdit* FEdit;
};
