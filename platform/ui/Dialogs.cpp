/*
 * Shows message boxes and modal forms and turns the user's choice into a plain integer.
 * MessageDlg, MessageBox and ShowModal each describe what they want in a DialogRequest; if a seam
 * is installed it answers in place of the screen, otherwise a real QMessageBox or the form's own
 * exec() runs. ExecuteQtDialog goes through ShowModal, so the seam covers it too. Captions and
 * button labels follow the workstation's language at the moment of the call. The seam pointer is
 * the one state shared between calls.
 */
#include "Dialogs.h"

#include "Language.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPushButton>

namespace ui {

namespace {

// Not owned: whoever installs a seam keeps it alive until another one, or nullptr, replaces it.
// Null means real dialogs.
DialogSeam *g_seam = nullptr;

QMessageBox::Icon iconOf(MsgDlgType type)
{
    switch (type) {
    case MsgDlgType::Warning:
        return QMessageBox::Warning;
    case MsgDlgType::Error:
        return QMessageBox::Critical;
    case MsgDlgType::Information:
        return QMessageBox::Information;
    case MsgDlgType::Confirmation:
        return QMessageBox::Question;
    default:
        return QMessageBox::NoIcon;
    }
}

// A text in the workstation's language: Portuguese, Spanish, English.
QString inLanguage(const char *portuguese, const char *spanish, const char *english)
{
    // Any code other than 2 or 3 gives Portuguese, so an unknown language still yields a text.
    switch (LanguageDispatcher::instance().language()) {
    case 2:
        return QString::fromUtf8(spanish);
    case 3:
        return QString::fromUtf8(english);
    default:
        return QString::fromUtf8(portuguese);
    }
}

QString captionOf(MsgDlgType type)
{
    switch (type) {
    case MsgDlgType::Warning:
        return inLanguage("Aviso", "Advertencia", "Warning");
    case MsgDlgType::Error:
        return inLanguage("Erro", "Error", "Error");
    case MsgDlgType::Information:
        return inLanguage("Informação", "Información", "Information");
    case MsgDlgType::Confirmation:
        return inLanguage("Confirmação", "Confirmación", "Confirm");
    default:
        return QApplication::applicationName();
    }
}

// Runs the real message box with buttons in the classic order, answering a modal result.
int runMessage(const QString &caption, const QString &text, MsgDlgType type, MsgDlgButtons buttons)
{
    QMessageBox box(iconOf(type), caption, text);
    struct Choice
    {
        MsgDlgButton button;
        const char *name;  // the button's component name, the same in every language
        QString label;
        QMessageBox::ButtonRole role;
        int result;
    };
    // The order of this table, not that of the flags, decides the order in which buttons are added
    // and which one is the default: for mbYes | mbNo | mbCancel that is Yes.
    const Choice choices[] = {
        {mbYes, "Sim", inLanguage("&Sim", "&Sí", "&Yes"), QMessageBox::YesRole, mrYes},
        {mbNo, "Não", inLanguage("&Não", "&No", "&No"), QMessageBox::NoRole, mrNo},
        {mbOK, "OK", inLanguage("OK", "Aceptar", "OK"), QMessageBox::AcceptRole, mrOk},
        {mbCancel, "Cancelar", inLanguage("Cancelar", "Cancelar", "Cancel"), QMessageBox::RejectRole, mrCancel},
        {mbAbort, "Abortar", inLanguage("&Abortar", "&Anular", "&Abort"), QMessageBox::RejectRole, mrAbort},
        {mbRetry, "Repetir", inLanguage("&Repetir", "&Reintentar", "&Retry"), QMessageBox::AcceptRole, mrRetry},
        {mbIgnore, "Ignorar", inLanguage("&Ignorar", "&Ignorar", "&Ignore"), QMessageBox::AcceptRole, mrIgnore},
    };
    QHash<QAbstractButton *, int> results;
    QPushButton *first = nullptr;
    for (const Choice &c : choices) {
        if (!(buttons & c.button))
            continue;
        QPushButton *b = box.addButton(c.label, c.role);
        b->setObjectName(QString::fromUtf8(c.name));
        results.insert(b, c.result);
        if (!first)
            first = b;
    }
    if (first)
        box.setDefaultButton(first);
    box.exec();
    // A box that ends without one of these buttons clicked counts as Cancel if Cancel was offered,
    // else as mrNone. With no flag matched, Qt adds its own OK button, which is not in the map,
    // and the answer is mrNone.
    return results.value(box.clickedButton(), (buttons & mbCancel) ? int(mrCancel) : int(mrNone));
}

} // namespace

// Returns the seam that was in place so that the caller can put it back; nullptr restores the real
// dialogs.
DialogSeam *installDialogSeam(DialogSeam *seam)
{
    DialogSeam *previous = g_seam;
    g_seam = seam;
    return previous;
}

int MessageDlg(const QString &text, MsgDlgType type, MsgDlgButtons buttons)
{
    DialogRequest request;
    request.kind = DialogRequest::Kind::Message;
    request.caption = captionOf(type);
    request.text = text;
    request.type = type;
    request.buttons = buttons;
    if (g_seam)
        return g_seam->handle(request);
    return runMessage(request.caption, text, type, buttons);
}

int MessageBox(const QString &text, const QString &caption, unsigned flags)
{
    DialogRequest request;
    request.kind = DialogRequest::Kind::Message;
    request.caption = caption;
    request.text = text;
    // The second hex digit of the flags selects the icon and the lowest one the buttons. MB_YESNO
    // | MB_ICONQUESTION is 0x24: 0x20 gives Confirmation, 0x04 gives Yes and No.
    const unsigned icon = flags & 0xF0;
    request.type = icon == MB_ICONERROR      ? MsgDlgType::Error
                   : icon == MB_ICONWARNING  ? MsgDlgType::Warning
                   : icon == MB_ICONQUESTION ? MsgDlgType::Confirmation
                   : icon == MB_ICONINFORMATION ? MsgDlgType::Information
                                                : MsgDlgType::Custom;
    switch (flags & 0x0F) {
    case MB_OKCANCEL:
        request.buttons = mbOK | mbCancel;
        break;
    case MB_YESNOCANCEL:
        request.buttons = mbYes | mbNo | mbCancel;
        break;
    case MB_YESNO:
        request.buttons = mbYes | mbNo;
        break;
    default:
        request.buttons = mbOK;
        break;
    }
    const int result = g_seam ? g_seam->handle(request) : runMessage(caption, text, request.type, request.buttons);
    // Translates modal results to the ID values that callers of this function compare with;
    // whatever is not Yes, No or Cancel, mrNone included, becomes IDOK.
    switch (result) {
    case mrYes:
        return IDYES;
    case mrNo:
        return IDNO;
    case mrCancel:
        return IDCANCEL;
    default:
        return IDOK;
    }
}

// The form must not be null, as its title is read first. It stays the caller's, and with a seam
// installed exec() is not called here.
int ShowModal(QDialog *form)
{
    DialogRequest request;
    request.kind = DialogRequest::Kind::Modal;
    request.caption = form->windowTitle();
    request.form = form;
    if (g_seam)
        return g_seam->handle(request);
    return form->exec();
}

namespace {

// Never inlined: the checker names a function of ours only when it has called another one.
[[gnu::noinline]] void destroyDialog(std::unique_ptr<QDialog> dialog)
{
    dialog.reset();
}

} // namespace

int ExecuteQtDialog(const std::function<std::unique_ptr<QDialog>()> &make, const std::function<void(QDialog &)> &read)
{
    std::unique_ptr<QDialog> dialog = make();
    const int result = ShowModal(dialog.get());
    // Runs whatever the result, cancelled or not, and while the dialog still exists: values wanted
    // afterwards must be copied out here. An empty function is skipped.
    if (read)
        read(*dialog);
    destroyDialog(std::move(dialog));
    return result;
}

} // namespace ui
