// The window as the kill test's victim: receives from the port named by the
// first argument, keeping the bytes in the recovery folder named by the second,
// with a time-out long enough that only a kill ends the receive.

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>

#include "Dialogs.h"
#include "UFTotalLink.h"
#include "UFmain.h"

namespace {

class SilentBoxes : public MessageBoxes {
  public:
    void ShowMessage(const QString&) override {}
    void ShowWarning(const QString&) override {}
    void ShowError(const QString&) override {}
    RestoreAnswer AskRestore(const QString&) override { return RestoreAnswer::Later; }
    bool ConfirmDiscard(const QString&) override { return false; }
    CloseAnswer AskBeforeClose(const QString&) override { return CloseAnswer::Cancel; }
};

}  // namespace

int main(int argc, char* argv[]) {
    if (argc != 3) return 2;
    QApplication application(argc, argv);
    TFQuorvane window;
    TFTotalLink* link = window.FTotalLink1;
    SilentBoxes boxes;
    link->SetMessageBoxes(&boxes);
    link->SetRecoveryFolder(QString::fromLocal8Bit(argv[2]));
    link->ComboBox1->setEditText(QString::fromLocal8Bit(argv[1]));
    link->ETimeOut->setText(QStringLiteral("600"));
    window.show();
    link->Button1Click();
    return 0;
}
