/*
 * Queues the dialogs a test expects and answers each request from the front of that queue.
 * Construction puts the script in as the dialog seam and keeps the one it replaced; message() and
 * modal() append expectations and return the script so that calls chain, and handle() uses them up
 * in order. Destruction puts the former seam back and reports what is still queued.
 */
#include "DialogScript.h"

#include <QDialog>

#include <gtest/gtest.h>

namespace testsupport {

DialogScript::DialogScript()
    : m_previous(ui::installDialogSeam(this))
{}

DialogScript::~DialogScript()
{
    ui::installDialogSeam(m_previous);
    for (const auto &e : m_expected)
        ADD_FAILURE() << "expected dialog never came: " << e.text.toStdString();
}

DialogScript &DialogScript::message(const QString &text, int answer, const QString &caption)
{
    m_expected.push_back({ui::DialogRequest::Kind::Message, text, caption, answer, {}});
    return *this;
}

DialogScript &DialogScript::modal(const QString &objectName, std::function<int(QDialog *)> act)
{
    m_expected.push_back({ui::DialogRequest::Kind::Modal, objectName, {}, ui::mrNone, std::move(act)});
    return *this;
}

int DialogScript::handle(ui::DialogRequest &request)
{
    const bool modal = request.kind == ui::DialogRequest::Kind::Modal;
    const QString description = modal ? QStringLiteral("modal ") + request.form->objectName()
                                      : request.caption + QStringLiteral(" | ") + request.text;
    m_seen << description;
    if (m_expected.empty()) {
        ADD_FAILURE() << "unexpected dialog: " << description.toStdString();
        return ui::mrCancel;
    }
    // Taken off the queue before act runs, so a dialog that act itself opens meets the next
    // expectation. A mismatch uses up its expectation too.
    Expectation e = std::move(m_expected.front());
    m_expected.pop_front();
    if (e.kind != request.kind) {
        // The kinds differ, so a modal request here means a message was expected.
        ADD_FAILURE() << "expected " << (modal ? "a message" : "a modal form") << " \"" << e.text.toStdString()
                      << "\", came: " << description.toStdString();
        return ui::mrCancel;
    }
    if (modal) {
        EXPECT_EQ(request.form->objectName(), e.text) << "modal form shown";
        return e.act ? e.act(request.form) : int(ui::mrOk);
    }
    EXPECT_TRUE(request.text.contains(e.text)) << "expected message containing \"" << e.text.toStdString()
                                               << "\", came: " << description.toStdString();
    if (!e.caption.isEmpty()) {
        EXPECT_TRUE(request.caption.contains(e.caption)) << "caption: " << request.caption.toStdString();
    }
    return e.answer;
}

} // namespace testsupport
