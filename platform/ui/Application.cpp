/*
 * Keeps one process-wide application object that owns forms, supplies a QApplication when the host
 * has none, and is the last stop for exceptions from event handlers. CreateForm calls CreateHandle
 * and then own, which records the object and picks the main form. Exceptions caught by guard, and
 * failing cleanups, end in HandleException, which calls OnException or shows the message.
 */
#include "Application.h"

#include "Dialogs.h"
#include "platform/core/Exception.h"
#include "platform/core/Log.h"
#include "platform/core/ScopeGuards.h"

#include <QApplication>
#include <QCoreApplication>
#include <QWidget>

#include <memory>

namespace ui {

namespace {

std::unique_ptr<TApplication> &theInstance()
{
    static std::unique_ptr<TApplication> app;
    return app;
}

QString messageOf(const std::exception &e)
{
    if (const auto *ex = dynamic_cast<const core::Exception *>(&e))
        return ex->message();
    return QString::fromUtf8(e.what());
}

} // namespace

TApplication::TApplication()
{
    // A cleanup that fails reports where a failing event handler does.
    core::setCleanupErrorReporter([this](std::exception_ptr error) { HandleException(nullptr, error); });
}

TApplication::~TApplication()
{
    // The reporter captures this object, so it is withdrawn before the owned objects are deleted.
    core::setCleanupErrorReporter(nullptr);
    OnException = nullptr;
    // An object already deleted elsewhere has left a null QPointer, and deleting null does
    // nothing.
    for (auto it = m_owned.rbegin(); it != m_owned.rend(); ++it)
        delete it->data();
    m_owned.clear();
}

TApplication &TApplication::instance()
{
    auto &app = theInstance();
    if (!app)
        app = std::make_unique<TApplication>();
    return *app;
}

void TApplication::destroyInstance()
{
    theInstance().reset();
}

void TApplication::CreateHandle()
{
    if (QCoreApplication::instance())
        return;
    // A library loaded by a program without Qt: its own application, living until unload.
    static int argc = 1;
    // QApplication keeps using argc and argv for its whole life, so they and the name's bytes must
    // be static.
    static QByteArray name;
    static char *argv[] = {nullptr, nullptr};
    name = Title.toLocal8Bit();
    argv[0] = name.data();
    new QApplication(argc, argv);
}

void TApplication::own(QObject *object)
{
    m_owned.emplace_back(object);
    // Only a top-level widget qualifies. Once the main form is destroyed the pointer is null, and
    // the next window takes its place.
    if (!m_mainForm)
        if (auto *widget = qobject_cast<QWidget *>(object); widget && widget->isWindow())
            m_mainForm = widget;
}

void TApplication::HandleException(QObject *sender, std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const core::EAbort &) {
        return;
    } catch (const std::exception &e) {
        // While the handler runs, for instance inside a dialog's event loop, m_handling sends a
        // further exception straight to the message box.
        if (OnException && !m_handling) {
            m_handling = true;
            try {
                OnException(sender, e);
            } catch (const std::exception &inner) {
                // The handler failed too: shown plainly, never handed back to it.
                m_handling = false;
                MessageDlg(messageOf(inner), MsgDlgType::Error, mbOK);
                return;
            } catch (...) {
                m_handling = false;
                core::logIgnoredError("The exception handler failed");
                return;
            }
            m_handling = false;
            return;
        }
        MessageDlg(messageOf(e), MsgDlgType::Error, mbOK);
    } catch (...) {
        MessageDlg(QCoreApplication::translate("ui::TApplication", "Erro desconhecido"), MsgDlgType::Error, mbOK);
    }
}

void TApplication::ProcessMessages()
{
    QCoreApplication::processEvents();
}

void TApplication::Release(QObject *object)
{
    if (object)
        object->deleteLater();
}

} // namespace ui
