#pragma once

#include <QString>

#include <functional>
#include <memory>

class QDialog;

class QDialog;

namespace ui {

// Results of a modal showing and of the message dialogs.
enum ModalResult : int {
    mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5, mrYes = 6, mrNo = 7,
    mrAll = 8, mrNoToAll = 9, mrYesToAll = 10,
};

enum class MsgDlgType { Warning, Error, Information, Confirmation, Custom };

enum MsgDlgButton : int {
    mbYes = 0x01, mbNo = 0x02, mbOK = 0x04, mbCancel = 0x08, mbAbort = 0x10, mbRetry = 0x20, mbIgnore = 0x40,
};
using MsgDlgButtons = int;

// The flags and answers of the workstation's plain message box.
enum MessageBoxFlags : unsigned {
    MB_OK = 0x00, MB_OKCANCEL = 0x01, MB_YESNOCANCEL = 0x03, MB_YESNO = 0x04,
    MB_ICONERROR = 0x10, MB_ICONQUESTION = 0x20, MB_ICONWARNING = 0x30, MB_ICONINFORMATION = 0x40,
};
enum MessageBoxAnswer : int { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };

// One dialog about to be shown: a message or a form shown modally.
struct DialogRequest
{
    enum class Kind { Message, Modal };
    Kind kind = Kind::Message;
    QString caption;
    QString text;
    MsgDlgType type = MsgDlgType::Information;
    MsgDlgButtons buttons = mbOK;
    QDialog *form = nullptr;
};

// Every modal showing and every message passes through here: the real dialog in production, or
// whatever a test installed in its place, which answers with a modal result.
class DialogSeam
{
public:
    virtual ~DialogSeam() = default;
    virtual int handle(DialogRequest &request) = 0;
};

// Installs a seam (nullptr restores the real dialogs); returns the one it replaces.
DialogSeam *installDialogSeam(DialogSeam *seam);

// The message dialog with its icon and buttons; returns the modal result of the button pressed.
int MessageDlg(const QString &text, MsgDlgType type, MsgDlgButtons buttons);
// The plain message box with a caption; returns IDOK, IDCANCEL, IDYES or IDNO.
int MessageBox(const QString &text, const QString &caption, unsigned flags);
// Shows a form modally and returns its modal result.
int ShowModal(QDialog *form);
// Makes one of Qt's own dialogs with `make`, shows it modally, lets `read` take what it needs from it and
// destroys it, and returns its modal result. Such a dialog may keep a thread of Qt's own while it lives
// (the file system model behind a file name field); every step runs a level below this function, which
// the thread checker's suppressions name (tests/tsan-qt.supp).
int ExecuteQtDialog(const std::function<std::unique_ptr<QDialog>()> &make,
                    const std::function<void(QDialog &)> &read = {});

} // namespace ui
