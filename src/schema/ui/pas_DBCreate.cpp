#include "pas_DBCreate.h"

#include "ui_pas_DBCreate.h"

#include "db/DBConnPoolFunc.h"
#include "i18n/MsgBox.h"
#include "i18n/ui/untProgress.h"
#include "schema/DBCreate.h"

TForm_DBCreate::TForm_DBCreate(QWidget* parent) : TDatabaseDialog(parent), ui(std::make_unique<Ui::Form_DBCreate>()) {
    ui->setupUi(this);
    connect(ui->qt_databaseChooser, &TDatabaseChooser::passwordEntered, ui->btnCreateDB, &QPushButton::click);
    connect(ui->btnCreateDB, &QPushButton::clicked, this, &TForm_DBCreate::btnCreateDBClick);
    connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    setUpChooser(ui->qt_databaseChooser, TDatabaseChooser::fuCreate, ui->btnTest);
}

TForm_DBCreate::~TForm_DBCreate() = default;

namespace {

// The creation's progress window, kept up until what the creation said has been shown: its boxes come over the
// window with every step done.
class TProgressUntilShown : public TProgressSink {
public:
    void start(int total, bool canAbort) override { FWindow.start(total, canAbort); }
    void setPosition(int position) override { FWindow.setPosition(position); }
    void setHint(const QString& text) override { FWindow.setHint(text); }
    bool aborted() const override { return FWindow.aborted(); }
    void finish() override {} // the window closes with this object

private:
    TWindowProgress FWindow;
};

} // namespace

void TForm_DBCreate::btnCreateDBClick() {
    TDBInfo d = GetDBInfo();
    const TConnInfoPtr c = AddConnInfo(d, false);
    // A new file is made, but an empty path is no file (SQLite would give a database in memory).
    const bool newFile = serverChoice() == TDatabaseChooser::scSQLiteFile && !d.DBName.isEmpty();
    TOpenError error;
    if (!OpenDB(c, d, {.RecordHistory = true, .MustExist = !newFile}, error)) {
        ShowErrorMsg(error.Text, error.Details);
        return;
    }
    // The progress window lets the window events through between the steps: the dialog takes none of them meanwhile,
    // so that nothing starts a second creation on the same connection or closes the dialog in the middle. What the
    // creation said ("DBExists", the server's notice about the role, a failure, "DBCreateSuccess") is shown in its
    // order before the dialog takes events again; after a failure the dialog stays open.
    bool made = false;
    {
        FCreating = true;
        setEnabled(false);
        TProgressUntilShown progress;
        made = ShowCommandResult(CreateProductDatabase(*c, &progress));
        setEnabled(true);
        FCreating = false;
    }
    if (made)
        accept();
}

void TForm_DBCreate::reject() {
    if (!FCreating)
        QDialog::reject();
}
