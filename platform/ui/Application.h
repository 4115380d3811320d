#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <exception>
#include <functional>
#include <vector>


namespace ui {

// The library's own application object: it owns the forms and objects made through it, knows the
// main form, and receives every exception that leaves an event handler.
class TApplication : public QObject
{
    Q_OBJECT
public:
    TApplication();
    ~TApplication() override;  // frees what it still owns, newest first

    // The library's one application object (created on first use).
    static TApplication &instance();
    // Destroys the one application object and everything it owns (library unload).
    static void destroyInstance();

    // Makes sure the process has a Qt application, as a library's application object needs a window
    // handle before it shows anything.
    void CreateHandle();
    // The program's name that the Qt application made by CreateHandle takes; the system sets its own.
    QString Title;

    // Creates a form (or any QObject) owned by the application; the first form becomes the main form.
    template<typename T, typename... Args>
    T *CreateForm(Args &&...args)
    {
        CreateHandle();
        T *object = new T(std::forward<Args>(args)...);
        own(object);
        return object;
    }
    void own(QObject *object);
    QWidget *MainForm() const { return m_mainForm; }

    // The handler of exceptions that leave event handlers. Without one, the message is shown.
    std::function<void(QObject *sender, const std::exception &e)> OnException;
    // Hands the exception being handled to OnException; an EAbort is dropped silently. An exception
    // raised by the handler itself is shown plainly and never handed back to it.
    void HandleException(QObject *sender, std::exception_ptr error);

    void ProcessMessages();
    // Frees the object once the pending messages are handled.
    static void Release(QObject *object);

private:
    std::vector<QPointer<QObject>> m_owned;
    QPointer<QWidget> m_mainForm;
    bool m_handling = false;
};

// Runs an event handler so that any exception leaving it reaches the application object.
template<typename F>
void guard(QObject *sender, F &&handler)
{
    try {
        handler();
    } catch (...) {
        TApplication::instance().HandleException(sender, std::current_exception());
    }
}

// Connects a signal to an event handler through guard().
template<typename Sender, typename Signal, typename Handler>
QMetaObject::Connection on(Sender *sender, Signal signal, QObject *context, Handler handler)
{
    return QObject::connect(sender, signal, context, [sender, handler](auto &&...args) {
        guard(sender, [&] { handler(args...); });
    });
}

} // namespace ui
