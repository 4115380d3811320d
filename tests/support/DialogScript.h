#pragma once

#include "platform/ui/Dialogs.h"

#include <QString>
#include <QStringList>

#include <deque>
#include <functional>

namespace testsupport {

// Answers the dialogs of a test in order, instead of showing them. A dialog that comes when none
// is expected, or that does not match the next expectation, fails the test; so does an expected
// dialog that never came when the script goes.
class DialogScript : public ui::DialogSeam
{
public:
    DialogScript();
    ~DialogScript() override;

    // A message whose text contains `text` (and whose caption contains `caption`, when given),
    // answered with a modal result.
    DialogScript &message(const QString &text, int answer = ui::mrOk, const QString &caption = {});
    // A form shown modally, found by its objectName; `act` drives it and returns the modal result.
    DialogScript &modal(const QString &objectName, std::function<int(QDialog *)> act);

    int handle(ui::DialogRequest &request) override;

    int pending() const { return int(m_expected.size()); }
    // Every dialog seen, as "caption | text" or "modal objectName".
    const QStringList &seen() const { return m_seen; }

private:
    struct Expectation
    {
        ui::DialogRequest::Kind kind;
        QString text;
        QString caption;
        int answer;
        std::function<int(QDialog *)> act;
    };
    std::deque<Expectation> m_expected;
    QStringList m_seen;
    ui::DialogSeam *m_previous;
};

} // namespace testsupport
